// What the error box says: which errors it shows and the final-period rule.
#include "app/common/error_message.h"
#include "settings/exception.h"
#include "settings/ini_file.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <type_traits>

namespace {

using error_message::MessageToShow;
using error_message::WithFinalPeriod;

struct PeriodCase {
    const char* name;
    std::string message;
    std::string shown;
};

TEST(ErrorMessage, FinalPeriodRule) {
    // The rows tie the rule to the value of the last byte: above the period's 0x2E one is added,
    // so "Why?" (0x3F) becomes "Why?.", and at or below it none is, so "Stop!" (0x21) stays. The
    // 0xA9 that ends the accented letter must count as 169, since as a signed char it would be
    // negative and fall below the period.
    const PeriodCase cases[] = {
        {"ends in a letter", "Unable to write to C:\\V\\veltrane.vlt",
         "Unable to write to C:\\V\\veltrane.vlt."},
        {"ends in a digit", "Error 42", "Error 42."},
        {"ends in a question mark", "Why?", "Why?."},
        {"ends in a colon", "Reason:", "Reason:."},
        {"ends in a slash (0x2F, just above the period)", "/tmp/", "/tmp/."},
        {"ends in a backslash", "C:\\", "C:\\."},
        {"ends in a period", "Done.", "Done."},
        {"ends in an exclamation mark", "Stop!", "Stop!"},
        {"ends in a parenthesis", "Failed (disk)", "Failed (disk)"},
        {"ends in a hyphen (0x2D, just below the period)", "a-", "a-"},
        {"ends in a space", "Trailing ", "Trailing "},
        {"ends in a line feed", "Line\n", "Line\n"},
        {"ends in a byte above 0x7F", "Caf\xC3\xA9", "Caf\xC3\xA9."},
        {"empty", "", ""},
    };
    for (const PeriodCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WithFinalPeriod(c.message), c.shown);
    }
}

// Throws and catches its argument to get the exception_ptr that MessageToShow takes. The thrown
// type is the deduced one, so a derived class is not cut down to its base.
template <class Thrown> std::exception_ptr Raised(Thrown thrown) {
    try {
        throw thrown;
    } catch (...) {
        // Valid only inside the handler; the returned pointer keeps the exception alive after it.
        return std::current_exception();
    }
}

TEST(ErrorMessage, WhatIsShownForEachKindOfError) {
    EXPECT_EQ(MessageToShow(Raised(Exception("Disk is full"))), "Disk is full");
    EXPECT_EQ(MessageToShow(Raised(EIniFileException("Unable to write to C:\\v.vlt"))),
              "Unable to write to C:\\v.vlt");
    EXPECT_EQ(MessageToShow(Raised(std::runtime_error("bad state"))), "bad state");
    // An int carries no text, yet it is still shown, with an empty message; only nullopt stands
    // for showing nothing.
    EXPECT_EQ(MessageToShow(Raised(42)), "");
    EXPECT_EQ(MessageToShow(Raised(EAbort("never shown"))), std::nullopt);
}

// A class derived from the silent abort is silent too.
TEST(ErrorMessage, DescendantOfAbortIsSilent) {
    class EUserCancelled : public EAbort {
    public:
        using EAbort::EAbort;
    };
    EXPECT_EQ(MessageToShow(Raised(EUserCancelled("quiet"))), std::nullopt);
    // An abort is an Exception too, so it has to be told apart before the general case. The inner
    // parentheses keep the macro from splitting at the comma.
    EXPECT_TRUE((std::is_base_of_v<Exception, EAbort>));
}

} // namespace
