// Writing a value: each row is a whole file before and after, written through the real
// TIniFile, compared byte for byte so that any change beyond the one entry shows.
#include "ini_test_util.h"
#include "ini_write_cases.h"
#include "settings/ini_file.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

namespace {

using test_support::ReadFile;
using test_support::TempDir;
using test_support::WriteFile;

// Writes one entry through the real TIniFile in a temporary directory, then checks the bytes on
// disk, the value read back or the exception's text. GoogleTest builds a new fixture for each
// test, so no test meets another's file. Within a test the rows share one path, and rows that need
// a known start rewrite the whole file first.
class IniWrite : public ::testing::Test {
protected:
    TempDir dir_;
    // Built from dir_, so dir_ has to stay declared above it: members are initialised in
    // declaration order.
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
    // The file is not reset between values, so each one after the first replaces its predecessor:
    // the three-byte euro sign goes in over 2047 nines.
    const std::string values[] = {"20",          "", "abc", "-5", "17,5", std::string(2047, '9'),
                                  "\xE2\x82\xAC"};
    for (const std::string& value : values) {
        SCOPED_TRACE(value.substr(0, 20));
        TIniFile ini(path_);
        ini.WriteString("Veltrane", "VATRate", value);
        // The default differs from every value, so an entry that is not found cannot pass, and the
        // empty value must come back empty.
        EXPECT_EQ(ini.ReadString("Veltrane", "VATRate", "17.5"), value);
    }
}

TEST_F(IniWrite, RefusesLineBreaksAndNulsAndLeavesTheFile) {
    const std::string before = "[Veltrane]\r\nVATRate=17.5\r\n";
    // The s suffix keeps all four characters of the last value; a plain literal would end at the
    // NUL and leave an ordinary 20.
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
    // Both references bind only if the class converts to either base, so a handler for either one
    // catches it.
    const Exception& base = failure;
    const std::exception& standard = failure;
    EXPECT_EQ(std::string(base.what()), "Unable to write to x");
    EXPECT_EQ(std::string(standard.what()), "Unable to write to x");
}

} // namespace
