/*
 * Feeds argument lists, without the program name, to command_line::Parse and checks the
 * ParseResult it gives back: a command when the list is valid, an error text when it is not. Two
 * tables, one of valid and one of refused lists, each run through a loop of their own. The last
 * two tests look at what the tables leave out, the command's allowEmpty and the json flag that the
 * result itself carries.
 */
#include "cli/command_line.h"

#include <gtest/gtest.h>

namespace {

using command_line::Action;
using command_line::Parse;

struct ValidCase {
    const char* name;
    std::vector<std::string> arguments;
    Action action;
    // Empty for get, help and version, and also for a set with --allow-empty, so the action has to
    // be read along with it.
    std::string rate;
    // nullopt means that no path was given; it is not the same as an empty path, which Parse
    // refuses.
    std::optional<std::string> path;
    bool check;
    bool json;
};

TEST(CommandLine, AcceptsEveryValidForm) {
    // After -- everything is an operand: in set -- -5 -d the rate is -5 and the path -d, while set
    // -5 without it is refused as an unknown option. In the same way /? asks for help only before
    // --. Options may stand before or after the command and its operands, and blanks and quotes in
    // a rate come through unchanged.
    const ValidCase cases[] = {
        {"get in the current folder", {"get"}, Action::Get, "", std::nullopt, false, false},
        {"get with a path", {"get", "/srv/v"}, Action::Get, "", "/srv/v", false, false},
        {"get as json", {"--json", "get"}, Action::Get, "", std::nullopt, false, true},
        {"set in the current folder", {"set", "20"}, Action::Set, "20", std::nullopt, false, false},
        {"set with options after",
         {"set", "20", "d", "--check", "--json"},
         Action::Set,
         "20",
         "d",
         true,
         true},
        {"negative rate after --",
         {"set", "--", "-5", "-d"},
         Action::Set,
         "-5",
         "-d",
         false,
         false},
        {"empty rate asked for",
         {"set", "--allow-empty", "", "d"},
         Action::Set,
         "",
         "d",
         false,
         false},
        {"compare", {"compare", "20", "d"}, Action::Compare, "20", "d", false, false},
        {"compare as json",
         {"compare", "--json", "--", "-5"},
         Action::Compare,
         "-5",
         std::nullopt,
         false,
         true},
        {"lone hyphen is an operand", {"set", "-", "d"}, Action::Set, "-", "d", false, false},
        {"rate with blanks and quotes",
         {"set", " \"20\" "},
         Action::Set,
         " \"20\" ",
         std::nullopt,
         false,
         false},
        {"help wins over missing command",
         {"--help"},
         Action::Help,
         "",
         std::nullopt,
         false,
         false},
        {"short help", {"set", "-h"}, Action::Help, "", std::nullopt, false, false},
        {"help as on Windows", {"/?"}, Action::Help, "", std::nullopt, false, false},
        {"/? after --", {"set", "--", "/?", "d"}, Action::Set, "/?", "d", false, false},
        {"version", {"--version"}, Action::Version, "", std::nullopt, false, false},
    };
    for (const ValidCase& c : cases) {
        SCOPED_TRACE(c.name);
        const command_line::ParseResult result = Parse(c.arguments);
        // Stops the test here, before the lines below read a command that is not there; the rows
        // after a failing one are then not run.
        ASSERT_TRUE(result.command.has_value()) << result.error;
        EXPECT_EQ(result.command->action, c.action);
        EXPECT_EQ(result.command->rate, c.rate);
        EXPECT_EQ(result.command->path, c.path);
        EXPECT_EQ(result.command->check, c.check);
        EXPECT_EQ(result.command->json, c.json);
    }
}

struct InvalidCase {
    const char* name;
    std::vector<std::string> arguments;
    // Only a part of the message, so the wording around it can change without breaking the row.
    const char* errorPart;
};

TEST(CommandLine, RefusesBadInputWithAReason) {
    using namespace std::string_literals;
    // The s suffix in the NUL row keeps all four characters, 2, 0, NUL and x; a plain literal
    // would end at the NUL and pass as the valid rate 20. A line feed would break the value over
    // two lines of an ini file, here with [Other] reading as a section of its own. The --check
    // option does not lift the need for --allow-empty with an empty rate.
    const InvalidCase cases[] = {
        {"nothing", {}, "missing command"},
        {"unknown command", {"put", "20"}, "unknown command 'put'"},
        {"unknown option", {"set", "20", "--force"}, "unknown option '--force'"},
        {"negative rate without --", {"set", "-5"}, "unknown option '-5'"},
        {"set without rate", {"set"}, "missing RATE"},
        {"set with two paths", {"set", "20", "a", "b"}, "too many arguments: 'b'"},
        {"get with two paths", {"get", "a", "b"}, "too many arguments: 'b'"},
        {"line feed in rate", {"set", "20\n[Other]"}, "line break"},
        {"carriage return in rate", {"set", "20\r"}, "line break"},
        {"NUL in rate", {"set", "20\0x"s}, "NUL"},
        {"check with get", {"get", "--check"}, "--check goes with 'set' only"},
        {"check with compare", {"compare", "--check", "20"}, "--check goes with 'set' only"},
        {"empty rate", {"set", "", "d"}, "RATE is empty (give --allow-empty"},
        {"empty rate, checked", {"set", "--check", ""}, "RATE is empty"},
        {"empty rate compared", {"compare", ""}, "RATE is empty"},
        {"allow-empty with get", {"get", "--allow-empty"}, "--allow-empty goes with 'set'"},
        {"compare without rate", {"compare"}, "missing RATE after 'compare'"},
        {"compare with two paths", {"compare", "20", "a", "b"}, "too many arguments: 'b'"},
        {"empty path", {"set", "20", ""}, "PATH must not be empty"},
    };
    for (const InvalidCase& c : cases) {
        SCOPED_TRACE(c.name);
        const command_line::ParseResult result = Parse(c.arguments);
        EXPECT_FALSE(result.command.has_value());
        // The error text is printed on failure, since the comparison with npos alone would show
        // only a position.
        EXPECT_NE(result.error.find(c.errorPart), std::string::npos) << result.error;
    }
}

TEST(CommandLine, AllowEmptyIsRememberedForTheCommand) {
    // All three lists here are valid forms, so there is a command for the arrow to read.
    EXPECT_TRUE(Parse({"set", "--allow-empty", ""}).command->allowEmpty);
    // The option is accepted and kept even though the rate is not empty.
    EXPECT_TRUE(Parse({"compare", "--allow-empty", "20"}).command->allowEmpty);
    EXPECT_FALSE(Parse({"set", "20"}).command->allowEmpty);
}

TEST(CommandLine, UsageErrorRemembersJsonSoTheErrorCanBeJson) {
    // A set without its rate yields no command, so the wish for JSON can only be read from the
    // result itself.
    EXPECT_TRUE(Parse({"--json", "set"}).json);
    EXPECT_FALSE(Parse({"set"}).json);
}

} // namespace
