// The Linux reader's window over a file: every byte not dropped stays readable, only
// regular files are read, and a sparse file's holes are passed over unread.
#include "settings/common/ini_document.h"
#include "settings/ini_file.h"
#include "settings/posix/file_read.h"
#include "temp_dir.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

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

// Counts the bytes a reader hands to a scan, each once, and gives up once they are many:
// a reader that reads through the holes stops there instead of reading for minutes.
class CountingScan final : public PieceScan {
public:
    explicit CountingScan(PieceScan& inner) : inner_(inner) {}

    bool Advance(std::string_view bytes, bool ended) override {
        read_ += bytes.size() - kept_;
        if (read_ > kLimit)
            return true;
        const bool done = inner_.Advance(bytes, ended);
        kept_ = bytes.size() - inner_.Searched();
        return done;
    }
    std::size_t Searched() const noexcept override { return inner_.Searched(); }
    bool PassZeros(std::uint64_t count) override { return inner_.PassZeros(count); }
    std::uint64_t BytesRead() const noexcept { return read_; }

    static constexpr std::uint64_t kLimit = std::uint64_t{1} << 20;

private:
    PieceScan& inner_;
    std::uint64_t read_ = 0;
    std::size_t kept_ = 0;
};

void WriteAt(int fd, std::string_view bytes, std::uint64_t offset) {
    ASSERT_EQ(pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset)),
              static_cast<ssize_t>(bytes.size()));
}

// A file of 64 GiB that holds a few lines, the section among them, and holes between: a
// read and a write of it read only its data, and the file stays sparse.
TEST(FileWindow, ReadsOnlyTheDataOfASparseFile) {
    constexpr std::uint64_t kSize = std::uint64_t{64} << 30;
    const TempDir dir;
    const std::string path = dir.File("veltrane.vlt");
    {
        const UniqueFd fd(open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));
        ASSERT_TRUE(fd);
        if (ftruncate(fd.Get(), static_cast<off_t>(kSize)) != 0)
            GTEST_SKIP() << "the temporary folder's file system takes no file of 64 GiB";
        WriteAt(fd.Get(), "[Other]\r\nA=1\r", 0);
        WriteAt(fd.Get(), "\n[Veltrane]\r\nVATRate=20\r\n", kSize / 2);
        WriteAt(fd.Get(), "\r\n[Last]\r\nB=2", kSize - 4096);
        if (lseek(fd.Get(), 0, SEEK_HOLE) >= static_cast<off_t>(kSize / 2))
            GTEST_SKIP() << "the temporary folder's file system tells of no holes";
    }
    for (const char* section : {"Veltrane", "Missing"}) {
        SCOPED_TRACE(section);
        ini_document::ValueScan scan(section, "VATRate", TIniFile::kMaxValueLength);
        CountingScan counting(scan);
        const UniqueFd fd = file_read::OpenForReading(path);
        ASSERT_TRUE(file_read::ScanFile(fd.Get(), counting));
        ASSERT_LT(counting.BytesRead(), CountingScan::kLimit);
        EXPECT_EQ(scan.Value(), std::string(section) == "Veltrane"
                                    ? std::optional<std::string>("20")
                                    : std::nullopt);
    }
    TIniFile ini(path);
    ini.WriteString("Veltrane", "VATRate", "21");
    ini.WriteString("Added", "Key", "1");
    EXPECT_EQ(ini.ReadString("Veltrane", "VATRate", ""), "21");
    EXPECT_EQ(ini.ReadString("Added", "Key", ""), "1");
    EXPECT_EQ(ini.ReadString("Last", "B", ""), "2");
    struct stat status {};
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    EXPECT_EQ(static_cast<std::uint64_t>(status.st_size), kSize + 18);
    EXPECT_LT(static_cast<std::uint64_t>(status.st_blocks) * 512, std::uint64_t{1} << 20);
}

} // namespace
