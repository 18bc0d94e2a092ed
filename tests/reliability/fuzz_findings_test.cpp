// Files on which fuzzing found a write to change more than its entry, written through
// the real TIniFile and compared byte for byte. Their inputs are also kept in the fuzz
// seed corpus, so that every fuzzing run tries them again.
#include "lossless_check.h"
#include "settings/ini_file.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

namespace {

struct Finding {
    const char* name;
    std::string before;
    std::string after;
};

const Finding kFindings[] = {
    // The file's own ending is its first line's lone CR; put before a LF, it would have
    // read as one CRLF and swallowed the blank line.
    {"new key before a LF in a file of lone CRs", "[Veltrane]\rA=1\n\n[B]\r",
     "[Veltrane]\rA=1\nVATRate=20\n\n[B]\r"},
    {"new key before a LF after a CRLF line", "[Veltrane]\rA=1\r\n\n[B]\r",
     "[Veltrane]\rA=1\r\nVATRate=20\r\n\n[B]\r"},
};

TEST(FuzzFindings, WritesChangeOnlyTheirEntry) {
    for (const Finding& finding : kFindings) {
        SCOPED_TRACE(finding.name);
        const test_support::TempDir directory;
        const std::string path = directory.File("veltrane.vlt");
        test_support::WriteFile(path, finding.before);
        TIniFile(path).WriteString("Veltrane", "VATRate", "20");
        EXPECT_EQ(test_support::ReadFile(path), finding.after);
        EXPECT_EQ(lossless_check::DescribeLossyChange(finding.before, finding.after), "");
    }
}

} // namespace
