// The Linux reader's window over a file: every byte not dropped stays readable, and only
// regular files are read.
#include "settings/posix/file_read.h"
#include "temp_dir.h"

#include <gtest/gtest.h>
#include <random>

namespace {

using test_support::TempDir;
using test_support::WriteFile;

// Reads `path` through a window, dropping what `toDrop` says, and gives every byte read.
template <class ToDrop>
std::string ReadThroughWindow(const std::string& path, std::size_t chunkBytes, ToDrop toDrop) {
    const UniqueFd fd = file_read::OpenForReading(path);
    std::optional<file_read::FileWindow> window =
        file_read::FileWindow::Start(fd.Get(), chunkBytes);
    std::string seen;
    while (window->ReadMore() && !window->AtEnd()) {
        const std::size_t drop = toDrop(window->Bytes().size());
        seen.append(window->Bytes().substr(0, drop));
        window->Drop(drop);
    }
    return seen.append(window->Bytes());
}

TEST(FileWindow, KeepsEveryByteNotDropped) {
    const TempDir dir;
    std::mt19937 random(7);
    std::string file;
    for (int i = 0; i < 5000; ++i)
        file += static_cast<char>(random());
    WriteFile(dir.File("bytes"), file);
    for (const std::size_t chunk : {1u, 7u, 64u, 1000u, 1u << 20}) {
        SCOPED_TRACE(chunk);
        EXPECT_EQ(
            ReadThroughWindow(dir.File("bytes"), chunk, [](std::size_t) { return std::size_t{0}; }),
            file);
        EXPECT_EQ(ReadThroughWindow(dir.File("bytes"), chunk, [](std::size_t n) { return n; }),
                  file);
        EXPECT_EQ(ReadThroughWindow(dir.File("bytes"), chunk, [](std::size_t n) { return n / 3; }),
                  file);
        EXPECT_EQ(ReadThroughWindow(dir.File("bytes"), chunk,
                                    [](std::size_t n) { return n > 0 ? n - 1 : std::size_t{0}; }),
                  file);
    }
}

TEST(FileWindow, StartsOnRegularFilesOnly) {
    const TempDir dir;
    const UniqueFd directory = file_read::OpenForReading(dir.Path());
    ASSERT_TRUE(directory);
    EXPECT_FALSE(file_read::FileWindow::Start(directory.Get(), 4096));
}

} // namespace
