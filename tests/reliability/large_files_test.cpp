// Settings files of many megabytes, which no real one is: they load and write like any
// other, only slower. Kept out of the sanitizer run, where they would take minutes.
#include "figures.h"
#include "hostile_check.h"

#include <gtest/gtest.h>

namespace {

using hostile_check::Bytes;
using hostile_check::Hostile;

constexpr std::size_t kMegabyte = 1000 * 1000;

// About 100 MB of sections, the rate near the end.
std::string HugeFile() {
    const std::string filler(1000, 'f');
    std::string text;
    text.reserve(101 * kMegabyte);
    for (int section = 0; text.size() < 100 * kMegabyte; ++section)
        text += "[S" + std::to_string(section) + "]\r\nKey=" + filler + "\r\n";
    return text + "[Veltrane]\r\nVATRate=19\r\n";
}

const Hostile kLargeFiles[] = {
    {"100 MB", Bytes(HugeFile), true, "19", true},
    {"a value of 10 MB on one line",
     Bytes([] { return "[Veltrane]\r\nVATRate=" + std::string(10 * kMegabyte, '7'); }), true,
     std::string(2047, '7'), true},
    {"one line of 10 MB and nothing else", Bytes([] { return std::string(10 * kMegabyte, 'a'); }),
     true, "17.5", true},
};

TEST(LargeFiles, LoadAndWriteLosslessly) {
    for (const Hostile& large : kLargeFiles) {
        SCOPED_TRACE(large.name);
        EXPECT_EQ(hostile_check::Run(large), "");
    }
    ReportFigure("large files: 100 MB, a 10 MB value and a 10 MB line loaded and written "
                 "losslessly");
}

} // namespace
