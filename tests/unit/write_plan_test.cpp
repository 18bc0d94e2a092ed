// What a write is planned to do, checked against what it does: the read-back foreseen for a
// value against a real read of the file the change gives, and the diff shown for a change
// against the file's lines.
#include "ini_test_util.h"
#include "settings/common/code_page.h"
#include "settings/common/ini_document.h"
#include "settings/common/line_diff.h"
#include "settings/ini_file.h"

#include <gtest/gtest.h>

namespace {

// The foreseen and the real read-back are given this same limit, so both cut a long value at the
// same place.
constexpr std::size_t kMax = TIniFile::kMaxValueLength;

// The file after the write of `value`, read back as a read of the whole file reads it.
std::optional<std::string> ReadAfterWrite(const std::string& file, const std::string& value) {
    // The change is worked out and applied in memory, so no file on disk takes part.
    const ByteChange change = ini_document::ValueChange(file, "Veltrane", "VATRate", value);
    return ini_document::FindValue(change.AppliedTo(file), "Veltrane", "VATRate", kMax);
}

// Each value is tried against each file, and the real read serves as the reference: no expected
// text is spelled out. The values cover outer blanks, paired and unpaired quotes, the length limit
// and one byte past it, a three-byte character ahead of a long run, and a lone surrogate spelled
// in UTF-8 bytes.
TEST(WritePlan, ForeseesWhatAReadGivesBack) {
    const std::string values[] = {"20",
                                  "",
                                  " 21",
                                  "21 \t",
                                  "\"21\"",
                                  "' 21 '",
                                  " \"20\" ",
                                  "\"",
                                  "'a\"",
                                  std::string(kMax, '9'),
                                  std::string(kMax + 1, '9'),
                                  "\xE2\x82\xAC " + std::string(kMax, '1'),
                                  "2\xED\xA0\x80"};
    // A key with blanks around its value, a file without the section whose last line has no
    // ending, a UTF-16LE file, and an empty one.
    const std::string files[] = {"[Veltrane]\r\nVATRate = \t17.5\r\n", "[Other]\nx=1",
                                 Utf16LeFile("[Veltrane]\r\nVATRate=  17.5\r\n"), ""};
    for (const std::string& file : files) {
        // The forecast sees only the value and this encoding, never the file's text.
        const TTextEncoding encoding = ini_document::EncodingOf(file);
        for (const std::string& value : values) {
            SCOPED_TRACE(file.substr(0, 12) + " / " + value.substr(0, 12));
            EXPECT_EQ(ini_document::ValueReadBack(value, encoding, kMax),
                      ReadAfterWrite(file, value));
        }
    }
}

std::string Diff(const std::string& file, const std::string& value) {
    const ByteChange change = ini_document::ValueChange(file, "Veltrane", "VATRate", value);
    return line_diff::Unified<char>(file, change.offset, change.removed, change.inserted, "f",
                                    [](std::string_view line) { return std::string(line); });
}

TEST(WritePlan, DiffShowsTheFilesOwnLines) {
    const struct {
        const char* name;
        std::string file;
        std::string diff; // after the "--- f\n+++ f\n" head
    } cases[] = {
        {"a value changed among its neighbours",
         "a\r\nb\r\nc\r\n[Veltrane]\r\nVATRate=1\r\nd\r\ne\r\nf\r\ng\r\n",
         "@@ -2,7 +2,7 @@\n b\n c\n [Veltrane]\n-VATRate=1\n+VATRate=2\n d\n e\n f\n"},
        {"a key added before blank lines", "[Veltrane]\nx=1\n\n[B]\n",
         "@@ -1,4 +1,5 @@\n [Veltrane]\n x=1\n+VATRate=2\n \n [B]\n"},
        {"a section appended", "[A]\rx=1\r",
         "@@ -1,2 +1,4 @@\n [A]\n x=1\n+[Veltrane]\n+VATRate=2\n"},
        {"a last line without ending", "[Veltrane]\nVATRate=1",
         "@@ -1,2 +1,2 @@\n [Veltrane]\n-VATRate=1\n\\ No newline at end of file\n"
         "+VATRate=2\n\\ No newline at end of file\n"},
        {"a new file", "", "@@ -0,0 +1,2 @@\n+[Veltrane]\n+VATRate=2\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Diff(c.file, "2"), "--- f\n+++ f\n" + c.diff);
    }
    // Writing the value already there gives an empty diff without even the head, so it cannot be a
    // row of the table.
    EXPECT_EQ(Diff("[Veltrane]\nVATRate=2\n", "2"), "");
}

TEST(WritePlan, DiffOfAUtf16LeFileCountsItsCodeUnits) {
    const std::string file = Utf16LeFile("[Veltrane]\r\nName=\xE2\x82\xAC\r\nVATRate=1\r\n");
    const ByteChange change = ini_document::ValueChange(file, "Veltrane", "VATRate", "2");
    // The change counts bytes from the start of the file, while this text starts after the
    // two-byte mark and counts units. The "1" sits at byte 58, which is unit (58 - 2) / 2 = 28.
    // The removed length is only halved, as it holds no mark.
    const std::u16string text = text_encoding::FromUtf16LeBytes(file.substr(2));
    const std::u16string inserted = text_encoding::FromUtf16LeBytes(change.inserted);
    EXPECT_EQ(line_diff::Unified<char16_t>(
                  text, (change.offset - 2) / 2, change.removed / 2, inserted, "f",
                  [](std::u16string_view line) { return text_encoding::Utf16ToUtf8(line); }),
              "--- f\n+++ f\n@@ -1,3 +1,3 @@\n [Veltrane]\n Name=\xE2\x82\xAC\n-VATRate=1\n"
              "+VATRate=2\n");
}

} // namespace
