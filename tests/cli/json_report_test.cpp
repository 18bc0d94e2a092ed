/*
 * Fills rate_command::Outcome by hand, without touching a settings file, and passes it to
 * json_report::Format. The returned text is parsed again before it is checked, so the tests depend
 * on keys and values but not on spacing or key order. Usage errors go through FormatUsageError,
 * which takes just the message, as no command has run and there is no Outcome.
 */
#include "cli/json_report.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;

TEST(JsonReport, CarriesEveryFieldOfASuccessAndNoError) {
    rate_command::Outcome outcome;
    outcome.file = "/srv/v/veltrane.vlt";
    outcome.before = "17.5";
    outcome.after = "20";
    outcome.changed = true;
    outcome.verified = true;
    outcome.diff = "--- f\n+++ f\n@@ -1 +1 @@\n-VATRate=17.5\n+VATRate=20\n";
    outcome.message = "VAT Rate updated successfully.";
    const json report = json::parse(json_report::Format(outcome, false));
    // The whole object is compared, so an extra key such as error or warnings fails the test too.
    // The message set above appears nowhere in it. Inside the raw string \n is still a backslash
    // and an n, which the JSON parser turns into a line feed.
    EXPECT_EQ(report, json::parse(R"({"file": "/srv/v/veltrane.vlt", "before": "17.5",
        "default": "17.5", "after": "20", "changed": true, "verified": true, "check": false,
        "exit_status": 0,
        "diff": "--- f\n+++ f\n@@ -1 +1 @@\n-VATRate=17.5\n+VATRate=20\n"})"));
}

// A success can carry what the user should know (a hard link that kept the old rate); a
// report without any has no such key, as before.
TEST(JsonReport, WarningsListedOnlyWhereThereAreAny) {
    rate_command::Outcome outcome;
    outcome.file = "/srv/v/veltrane.vlt";
    EXPECT_FALSE(json::parse(json_report::Format(outcome, false)).contains("warnings"));
    outcome.warnings = {"one", "two"};
    EXPECT_EQ(json::parse(json_report::Format(outcome, false))["warnings"],
              json::parse(R"(["one", "two"])"));
}

// "No rate" and "the default rate" look alike in the file's reading; the report tells them.
TEST(JsonReport, AbsentRateIsNullWithTheDefaultNamedApart) {
    rate_command::Outcome outcome;
    outcome.file = "/srv/v/veltrane.vlt";
    const json report = json::parse(json_report::Format(outcome, false));
    // Never set in the outcome, and so null rather than the default, which has its own key.
    EXPECT_TRUE(report["before"].is_null());
    EXPECT_EQ(report["default"], "17.5");
    EXPECT_TRUE(report["diff"].is_null());
}

TEST(JsonReport, FailureWithoutFileGivesNullsAndTheError) {
    rate_command::Outcome outcome;
    outcome.exitStatus = 2;
    // The success test sets a message too, but without this flag, and gets no error key.
    outcome.failed = true;
    outcome.message = "No Veltrane ini/vlt found at '/x/'";
    const json report = json::parse(json_report::Format(outcome, true));
    EXPECT_TRUE(report["file"].is_null());
    EXPECT_TRUE(report["before"].is_null());
    EXPECT_TRUE(report["verified"].is_null());
    EXPECT_EQ(report["error"], outcome.message);
    EXPECT_EQ(report["exit_status"], 2);
}

TEST(JsonReport, BytesThatAreNotUtf8BecomeReplacementCharacters) {
    rate_command::Outcome outcome;
    // In UTF-8 the byte E9 opens a sequence of three, but the slash after it cannot continue one,
    // so E9 alone is replaced by EF BF BD.
    outcome.file = "/srv/caf\xe9/veltrane.vlt"; // Latin-1, as a file copied from Windows may be
    outcome.before = "2\xff";
    outcome.after = "20";
    std::string text;
    // nlohmann's dump throws on invalid UTF-8 unless told otherwise. The text is declared outside
    // the macro so that it can be parsed afterwards.
    ASSERT_NO_THROW(text = json_report::Format(outcome, false));
    const json report = json::parse(text);
    EXPECT_EQ(report["file"], "/srv/caf\xEF\xBF\xBD/veltrane.vlt");
    EXPECT_EQ(report["before"], "2\xEF\xBF\xBD");
}

TEST(JsonReport, UsageErrorIsJsonToo) {
    const json report = json::parse(json_report::FormatUsageError("unknown option '-x'"));
    EXPECT_EQ(report["error"], "unknown option '-x'");
    EXPECT_EQ(report["exit_status"], 64);
}

} // namespace
