// Reading a value as the Windows profile API gives it: each row is a whole file, read
// through the real TIniFile from a temporary directory.
#include "ini_read_cases.h"
#include "ini_test_util.h"
#include "settings/ini_file.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

namespace {

using test_support::TempDir;
using test_support::WriteFile;

class IniRead : public ::testing::Test {
protected:
    std::string Read(const std::string& file, std::string_view section = "Veltrane",
                     std::string_view key = "VATRate", std::string_view fallback = "17.5") {
        WriteFile(path_, file);
        return TIniFile(path_).ReadString(section, key, fallback);
    }

    TempDir dir_;
    std::string path_ = dir_.File("veltrane.vlt");
};

TEST_F(IniRead, FollowsTheProfileRules) {
    for (const ReadCase& row : kReadCases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Read(row.file), row.expected);
    }
}

TEST_F(IniRead, IgnoresBlanksAroundTheCallersNames) {
    EXPECT_EQ(Read("[Veltrane]\nVATRate=20\n", "  Veltrane ", " VATRate  "), "20");
}

TEST_F(IniRead, DefaultLosesTrailingSpacesOnly) {
    EXPECT_EQ(Read("[Other]\n", "Veltrane", "VATRate", " 17.5  "), " 17.5");
    EXPECT_EQ(Read("[Other]\n", "Veltrane", "VATRate", ""), "");
}

TEST_F(IniRead, CutsValuesTo2047Bytes) {
    const std::string exact(2047, '7');
    const std::string longer = std::string(2047, '8') + std::string(2953, '9');
    EXPECT_EQ(Read("[Veltrane]\nVATRate=" + exact + "\n"), exact);
    EXPECT_EQ(Read("[Veltrane]\nVATRate=" + longer + "\n"), longer.substr(0, 2047));
    EXPECT_EQ(Read("[Veltrane]\nVATRate=\"" + longer + "\"\n"), longer.substr(0, 2047));
}

TEST_F(IniRead, CutsUtf16ValuesAtACharacter) {
    const std::string euros = [] {
        std::string text;
        for (int i = 0; i < 700; ++i)
            text += "\xE2\x82\xAC"; // three bytes each: 2100 in all
        return text;
    }();
    const std::string value = Read(Utf16LeFile("[Veltrane]\nVATRate=" + euros + "\n"));
    EXPECT_EQ(value, euros.substr(0, 2046));
}

TEST_F(IniRead, GivesTheDefaultForWhatIsNoReadableFile) {
    const TempDir other;
    EXPECT_EQ(TIniFile(other.File("missing.vlt")).ReadString("Veltrane", "VATRate", "17.5"),
              "17.5");
    EXPECT_EQ(TIniFile(other.Path()).ReadString("Veltrane", "VATRate", "17.5"), "17.5");
    EXPECT_EQ(TIniFile(other.File("missing/x.vlt")).ReadString("Veltrane", "VATRate", "17.5"),
              "17.5");
}

} // namespace

namespace {

// A section of many short lines with the rate last. A scan that looked for one kind of
// line ending past the other would cross the rest of the file on every line and never end.
std::string LargeSection(const std::string& eol) {
    const std::string line = "Key=1" + eol;
    std::string text = "[Veltrane]" + eol;
    text.reserve(text.size() + 1000000 * line.size() + 16);
    for (int i = 0; i < 1000000; ++i)
        text += line;
    return text + "VATRate=20" + eol;
}

TEST(IniLargeSections, ReadAndWriteInLinearTimeWhateverTheLineEnding) {
    const TempDir dir;
    const std::string path = dir.File("veltrane.vlt");
    for (const std::string eol : {"\r", "\n", "\r\n"}) {
        SCOPED_TRACE(eol == "\r" ? "cr" : eol == "\n" ? "lf" : "crlf");
        WriteFile(path, LargeSection(eol));
        TIniFile ini(path);
        EXPECT_EQ(ini.ReadString("Veltrane", "VATRate", "17.5"), "20");
        ini.WriteString("Veltrane", "VATRate", "21");
        EXPECT_EQ(ini.ReadString("Veltrane", "VATRate", "17.5"), "21");
        ini.WriteString("Veltrane", "Added", "1");
        EXPECT_EQ(ini.ReadString("Veltrane", "Added", ""), "1");
    }
}

} // namespace
