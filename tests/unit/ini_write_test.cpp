// Writing a value: each row is a whole file before and after, written through the real
// TIniFile, compared byte for byte so that any change beyond the one entry shows.
#include "ini_test_util.h"
#include "settings/ini_file.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

namespace {

using test_support::ReadFile;
using test_support::TempDir;
using test_support::WriteFile;

struct WriteCase {
    const char* name;
    std::string before;
    std::string value;
    std::string after;
};

// clang-format off
const WriteCase kWriteCases[] = {
    // The existing entry's value is replaced, nothing else
    {"replaces value", "[Veltrane]\r\nVATRate=17.5\r\n", "20", "[Veltrane]\r\nVATRate=20\r\n"},
    {"keeps spelling and blanks before the value",
     "[VELTRANE]\r\n  vatrate = \t17.5 ; old\r\n", "20", "[VELTRANE]\r\n  vatrate = \t20\r\n"},
    {"keeps comments, blank lines, order and other sections",
     "; head\r\n\r\n[A]\r\nx = 1\r\n\r\n[Veltrane]\r\nOther=2\r\n; c\r\nVATRate=17.5\r\n\r\n[B]\r\ny=2",
     "20",
     "; head\r\n\r\n[A]\r\nx = 1\r\n\r\n[Veltrane]\r\nOther=2\r\n; c\r\nVATRate=20\r\n\r\n[B]\r\ny=2"},
    {"changes the first of duplicate keys", "[Veltrane]\nVATRate=1\nVATRate=2\n", "20",
     "[Veltrane]\nVATRate=20\nVATRate=2\n"},
    {"changes the first section copy",
     "[Veltrane]\nVATRate=1\n[Veltrane]\nVATRate=2\n", "20",
     "[Veltrane]\nVATRate=20\n[Veltrane]\nVATRate=2\n"},
    {"replaces through a nul to the line end", "[Veltrane]\r\nVATRate=1\0junk\r\nX=1\r\n"s, "20",
     "[Veltrane]\r\nVATRate=20\r\nX=1\r\n"},
    {"keeps a lone cr file", "[Veltrane]\rVATRate=1\r", "20", "[Veltrane]\rVATRate=20\r"},
    {"keeps a missing final line ending", "[Veltrane]\nVATRate=1", "20", "[Veltrane]\nVATRate=20"},
    {"keeps a utf-8 mark before a comment", "\xEF\xBB\xBF;c\n[Veltrane]\nVATRate=1\n", "20",
     "\xEF\xBB\xBF;c\n[Veltrane]\nVATRate=20\n"},
    // A missing key is added after the section's last non-blank line
    {"adds key before blank lines and next header",
     "[Veltrane]\r\nOther=1\r\n\r\n[B]\r\n", "20",
     "[Veltrane]\r\nOther=1\r\nVATRate=20\r\n\r\n[B]\r\n"},
    {"a comment counts as non-blank", "[Veltrane]\n;c\n\n \t\n[B]\n", "20",
     "[Veltrane]\n;c\nVATRate=20\n\n \t\n[B]\n"},
    {"adds key to a header at the end without line ending", "x=1\n[Veltrane]", "20",
     "x=1\n[Veltrane]\nVATRate=20\n"},
    {"adds key after a last entry without line ending", "[Veltrane]\r\nOther=1", "20",
     "[Veltrane]\r\nOther=1\r\nVATRate=20\r\n"},
    {"adds key to the first section copy",
     "[Veltrane]\nA=1\n[B]\n[Veltrane]\nVATRate=1\n", "20",
     "[Veltrane]\nA=1\nVATRate=20\n[B]\n[Veltrane]\nVATRate=1\n"},
    {"ignores a commented-out key", "[Veltrane]\n;VATRate=1\n", "20",
     "[Veltrane]\n;VATRate=1\nVATRate=20\n"},
    // A missing section is appended
    {"appends section", "[A]\r\nx=1\r\n", "20", "[A]\r\nx=1\r\n[Veltrane]\r\nVATRate=20\r\n"},
    {"appends section after a missing final line ending", "[A]\nx=1", "20",
     "[A]\nx=1\n[Veltrane]\nVATRate=20\n"},
    {"appends section in a lone cr file", "[A]\rx=1\r", "20", "[A]\rx=1\r[Veltrane]\rVATRate=20\r"},
    {"appends to an empty file with crlf", "", "20", "[Veltrane]\r\nVATRate=20\r\n"},
    {"appends when a utf-8 mark hides the header",
     "\xEF\xBB\xBF[Veltrane]\r\nVATRate=1\r\n", "20",
     "\xEF\xBB\xBF[Veltrane]\r\nVATRate=1\r\n[Veltrane]\r\nVATRate=20\r\n"},
    // The value is stored exactly as given
    {"stores blanks and quotes", "[Veltrane]\nVATRate=1\n", " \"20\" ", "[Veltrane]\nVATRate= \"20\" \n"},
    {"a value's own blanks replace those after the '='", "[Veltrane]\nVATRate = \t21\n", " 21",
     "[Veltrane]\nVATRate = 21\n"},
    {"a value written twice gives the same line", "[Veltrane]\nVATRate= 21\n", " 21",
     "[Veltrane]\nVATRate= 21\n"},
    {"stores an empty value, keeping the key", "[Veltrane]\nVATRate=1\n", "", "[Veltrane]\nVATRate=\n"},
    {"stores 8-bit bytes", "[Veltrane]\nVATRate=1\n", "\xE9\xFF", "[Veltrane]\nVATRate=\xE9\xFF\n"},
    // UTF-16LE files stay UTF-16LE with their mark
    {"utf-16le replace", Utf16LeFile("[Veltrane]\r\nVATRate=17.5\r\n"), "20 \xE2\x82\xAC",
     Utf16LeFile("[Veltrane]\r\nVATRate=20 \xE2\x82\xAC\r\n")},
    {"utf-16le appended section", Utf16LeFile("[A]\nx=1\n"), "20",
     Utf16LeFile("[A]\nx=1\n[Veltrane]\nVATRate=20\n")},
    {"utf-16le odd trailing byte stays last", Utf16LeFile("[Veltrane]\nVATRate=1\n") + "X", "20",
     Utf16LeFile("[Veltrane]\nVATRate=20\n") + "X"},
};
// clang-format on

class IniWrite : public ::testing::Test {
protected:
    TempDir dir_;
    std::string path_ = dir_.File("veltrane.vlt");
};

TEST_F(IniWrite, ChangesOnlyTheOneEntry) {
    for (const WriteCase& row : kWriteCases) {
        SCOPED_TRACE(row.name);
        WriteFile(path_, row.before);
        TIniFile ini(path_);
        ini.WriteString("Veltrane", "VATRate", row.value);
        EXPECT_EQ(ReadFile(path_), row.after);
    }
}

TEST_F(IniWrite, CreatesAMissingFileAsWindowsDoes) {
    TIniFile(path_).WriteString("Veltrane", "VATRate", "20");
    EXPECT_EQ(ReadFile(path_), "[Veltrane]\r\nVATRate=20\r\n");
    EXPECT_EQ(test_support::ListDirectory(dir_.Path()), std::vector<std::string>{"veltrane.vlt"});
}

TEST_F(IniWrite, ReadsBackWhatItWrote) {
    const std::string values[] = {"20",          "", "abc", "-5", "17,5", std::string(2047, '9'),
                                  "\xE2\x82\xAC"};
    for (const std::string& value : values) {
        SCOPED_TRACE(value.substr(0, 20));
        TIniFile ini(path_);
        ini.WriteString("Veltrane", "VATRate", value);
        EXPECT_EQ(ini.ReadString("Veltrane", "VATRate", "17.5"), value);
    }
}

TEST_F(IniWrite, RefusesLineBreaksAndNulsAndLeavesTheFile) {
    const std::string before = "[Veltrane]\r\nVATRate=17.5\r\n";
    const struct {
        std::string value;
        const char* reason;
    } refused[] = {{"20\r\n[Evil]", "a line break"},
                   {"20\nX=1", "a line break"},
                   {"20\r", "a line break"},
                   {"20\0X"s, "a NUL character"}};
    for (const auto& row : refused) {
        SCOPED_TRACE(row.reason);
        WriteFile(path_, before);
        try {
            TIniFile(path_).WriteString("Veltrane", "VATRate", row.value);
            ADD_FAILURE() << "no exception";
        } catch (const EIniFileException& error) {
            EXPECT_EQ(std::string(error.what()),
                      "Unable to write to " + path_ + ": the value holds " + row.reason);
        }
        EXPECT_EQ(ReadFile(path_), before);
    }
}

TEST_F(IniWrite, FailsWithTheFilesPathWhereItsDirectoryIsMissing) {
    const std::string missing = dir_.File("gone/veltrane.vlt");
    try {
        TIniFile(missing).WriteString("Veltrane", "VATRate", "20");
        FAIL() << "no exception";
    } catch (const EIniFileException& error) {
        EXPECT_EQ(std::string(error.what()), "Unable to write to " + missing);
    }
}

TEST(IniExceptions, DeriveFromTheSystemsBase) {
    const EIniFileException failure("Unable to write to x");
    const Exception& base = failure;
    const std::exception& standard = failure;
    EXPECT_EQ(std::string(base.what()), "Unable to write to x");
    EXPECT_EQ(std::string(standard.what()), "Unable to write to x");
    EXPECT_TRUE((std::is_base_of_v<Exception, EAbort>));
}

} // namespace
