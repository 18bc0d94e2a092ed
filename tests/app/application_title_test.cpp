// The application title from the executable's path, on both platforms' separators.
#include "app/common/application_title.h"

#include <gtest/gtest.h>

namespace {

using application_title::FromExecutablePath;
using application_title::kPosixSeparators;
using application_title::kWindowsSeparators;

// The separators pick the platform's rule for a row, so the Windows rows are checked on Linux as
// well.
struct TitleCase {
    const char* name;
    std::string_view separators;
    const char* executablePath;
    const char* title;
};

// Traced on /x/RATEFIX.EXE: the last separator leaves RATEFIX.EXE, the cut at the first period
// leaves RATEFIX, and lowering all but the first character gives Ratefix. With .hidden the cut
// falls at the very start, so the title is empty. The four-byte character and its AB are two
// adjoining literals because a hex escape takes in every hex digit after it, and A and B are such
// digits.
const TitleCase kTitleCases[] = {
    {"the program's own name", kPosixSeparators, "/opt/veltrane/vat-rate-updater",
     "vat-rate-updater"},
    {"the first character keeps its case", kPosixSeparators, "/x/Vat-Rate-Updater",
     "Vat-rate-updater"},
    {"cut at the first period, not the last", kPosixSeparators, "/x/Rate.Tool.exe", "Rate"},
    {"upper case after the first character is lowered", kPosixSeparators, "/x/RATEFIX.EXE",
     "Ratefix"},
    {"a period in a folder name does not count", kPosixSeparators, "/opt/v1.2/Tool", "Tool"},
    {"a name that starts with a period", kPosixSeparators, "/x/.hidden", ""},
    {"no folder at all", kPosixSeparators, "Updater.bin", "Updater"},
    {"a backslash is no separator on Linux", kPosixSeparators, "/x/a\\B", "a\\b"},
    {"Windows: after the last backslash", kWindowsSeparators,
     "C:\\Program Files\\Veltrane\\vat-rate-updater.exe", "vat-rate-updater"},
    {"Windows: upper case lowered after the first", kWindowsSeparators, "C:\\V\\RATEFIX.EXE",
     "Ratefix"},
    {"Windows: a colon ends the folder part too", kWindowsSeparators, "C:Updater.exe", "Updater"},
    {"Windows: a period in a folder name does not count", kWindowsSeparators, "D:\\v1.2\\Tool.exe",
     "Tool"},
    {"Windows: a slash is no separator", kWindowsSeparators, "C:\\a/B.exe", "a/b"},
    {"a first character of two bytes stays whole", kPosixSeparators, "/x/\xC3\x89TAT-TVA",
     "\xC3\x89tat-tva"},
    {"a first character of four bytes stays whole", kPosixSeparators,
     "/x/\xF0\x9F\x98\x80"
     "AB",
     "\xF0\x9F\x98\x80"
     "ab"},
    {"a cut-off character at the end", kPosixSeparators, "/x/\xE2\x82", "\xE2\x82"},
};

TEST(ApplicationTitle, FollowsTheTitleRule) {
    for (const TitleCase& c : kTitleCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FromExecutablePath(c.executablePath, c.separators), c.title);
    }
}

// Letters beyond ASCII are lowered by the platform's rules; the rule hands it only what
// follows the first character.
std::string handedToLowerCase;

// Keeps what it was given and returns a fixed mark, so a test sees both the input and where the
// result lands in the title.
std::string RecordingLowerCase(std::string_view text) {
    handedToLowerCase = std::string(text);
    return "<lowered>";
}

TEST(ApplicationTitle, LowersTheRestThroughThePlatform) {
    EXPECT_EQ(FromExecutablePath("/x/\xC3\x89T\xC3\x89.exe", kPosixSeparators, RecordingLowerCase),
              "\xC3\x89<lowered>");
    // Holds the argument of the call above, so it must be read after it: neither the first
    // character's two bytes nor the extension is in it.
    EXPECT_EQ(handedToLowerCase, "T\xC3\x89");
}

TEST(ApplicationTitle, AsciiLowerCaseLeavesOtherBytes) {
    // The characters @ [ ` { stand right beside A, Z, a and z in ASCII, so a range one too wide
    // would change one of them.
    EXPECT_EQ(application_title::AsciiLowerCase("AZaz@[`{\xC3\x89"), "azaz@[`{\xC3\x89");
}

} // namespace
