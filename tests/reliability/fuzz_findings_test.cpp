// Files on which fuzzing found a write to change more than its entry, written through
// the real TIniFile and compared byte for byte.
#include "fuzz_findings.h"
#include "lossless_check.h"
#include "settings/ini_file.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

namespace {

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
