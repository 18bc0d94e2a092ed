// Settings files of many megabytes, which no real one is: they load and write like any
// other, only slower. Kept out of the sanitizer run, where they would take minutes.
#include "figures.h"
#include "hostile_check.h"
#include "settings/posix/unique_fd.h"
#include "temp_dir.h"

#include <algorithm>
#include <cstdint>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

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

#if defined(VRU_VAT_RATE)
// Sparse files of a gibibyte, a few kilobytes on disk, shaped as a denial of service would
// shape them: `vat-rate get` and `set` must read and write them in bounded memory, keep
// every byte and leave the file sparse. Peak memory is that of the child process; no time
// is checked here (the bench times them beside their floor).
namespace sparse {

constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;
constexpr long kMaxPeakKiB = 64 << 10;
constexpr std::uint64_t kMaxDiskBytes = std::uint64_t{4} << 20;

// A file's bytes as a few runs of data at offsets, NUL bytes (a hole) everywhere else; it
// ends with its last run, or at `size` where that is further.
struct Layout {
    std::uint64_t size;
    std::vector<std::pair<std::uint64_t, std::string>> data;

    std::uint64_t End() const {
        std::uint64_t end = size;
        for (const auto& [offset, bytes] : data)
            end = std::max(end, offset + bytes.size());
        return end;
    }
};

void Create(const std::string& path, const Layout& layout) {
    const UniqueFd fd(open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    ASSERT_TRUE(fd);
    ASSERT_EQ(ftruncate(fd.Get(), static_cast<off_t>(layout.End())), 0);
    for (const auto& [offset, bytes] : layout.data)
        ASSERT_EQ(pwrite(fd.Get(), bytes.data(), bytes.size(), static_cast<off_t>(offset)),
                  static_cast<ssize_t>(bytes.size()));
}

// "" where the file holds exactly the layout's bytes, else where it first differs.
std::string Compare(const std::string& path, const Layout& layout) {
    const UniqueFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat status {};
    if (!fd || fstat(fd.Get(), &status) != 0)
        return "cannot open";
    if (static_cast<std::uint64_t>(status.st_size) != layout.End())
        return "size " + std::to_string(status.st_size) + ", expected " +
               std::to_string(layout.End());
    constexpr std::size_t kPiece = std::size_t{1} << 20;
    std::vector<char> got(kPiece);
    std::vector<char> expected(kPiece);
    for (std::uint64_t at = 0; at < layout.End(); at += kPiece) {
        const std::size_t size =
            static_cast<std::size_t>(std::min<std::uint64_t>(kPiece, layout.End() - at));
        if (pread(fd.Get(), got.data(), size, static_cast<off_t>(at)) != static_cast<ssize_t>(size))
            return "short read at " + std::to_string(at);
        std::fill(expected.begin(), expected.end(), '\0');
        for (const auto& [offset, bytes] : layout.data) {
            const std::uint64_t begin = std::max(at, offset);
            const std::uint64_t end = std::min(at + size, offset + bytes.size());
            for (std::uint64_t i = begin; i < end; ++i)
                expected[i - at] = bytes[i - offset];
        }
        if (!std::equal(got.begin(), got.begin() + static_cast<std::ptrdiff_t>(size),
                        expected.begin()))
            return "bytes differ in the MiB at " + std::to_string(at);
    }
    return "";
}

struct ChildRun {
    int status = -1;
    std::string output;
    long peakKiB = 0;
};

// Runs vat-rate with `arguments`, its peak resident memory taken from wait4.
ChildRun VatRate(const std::vector<std::string>& arguments) {
    int channel[2];
    if (pipe(channel) != 0)
        return {};
    const pid_t child = fork();
    if (child == 0) {
        dup2(channel[1], STDOUT_FILENO);
        close(channel[0]);
        close(channel[1]);
        std::vector<char*> argv{const_cast<char*>(VRU_VAT_RATE)};
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(channel[1]);
    ChildRun run;
    char buffer[256];
    for (ssize_t got; (got = read(channel[0], buffer, sizeof buffer)) > 0;)
        run.output.append(buffer, static_cast<std::size_t>(got));
    close(channel[0]);
    int status = 0;
    struct rusage usage {};
    if (wait4(child, &status, 0, &usage) == child && WIFEXITED(status))
        run.status = WEXITSTATUS(status);
    run.peakKiB = usage.ru_maxrss;
    return run;
}

std::string Utf16(std::string_view ascii) {
    std::string bytes;
    for (const char c : ascii)
        bytes += std::string{c, '\0'};
    return bytes;
}

struct Case {
    const char* name;
    Layout before;
    std::string rate;    // what `get` prints
    std::string newRate; // what `set` writes
    Layout after;
};

const Case kCases[] = {
    {"1 GiB of NUL bytes without a line break",
     {kGiB, {}},
     "17.5",
     "20",
     {0, {{kGiB, "\r\n[Veltrane]\r\nVATRate=20\r\n"}}}},
    {"a line of 1 GiB before the section",
     {0, {{0, "; x"}, {kGiB, "\n[Veltrane]\nVATRate=19\n"}}},
     "19",
     "20",
     {0, {{0, "; x"}, {kGiB, "\n[Veltrane]\nVATRate=20\n"}}}},
    {"the key after a line of 1 GiB in the section",
     {0, {{0, "[Veltrane]\r\nNote=a"}, {kGiB, "\r\nVATRate=19\r\n"}}},
     "19",
     "2.5",
     {0, {{0, "[Veltrane]\r\nNote=a"}, {kGiB, "\r\nVATRate=2.5\r\n"}}}},
    {"a value of 1 GiB, NUL bytes after its first characters",
     {0, {{0, "[Veltrane]\r\nVATRate=21"}, {kGiB, " \r\n[Other]\r\nA=1\r\n"}}},
     "21",
     "20",
     {0, {{0, "[Veltrane]\r\nVATRate=20\r\n[Other]\r\nA=1\r\n"}}}},
    {"UTF-16LE with 1 GiB of NUL characters before the section",
     {0, {{0, "\xFF\xFE"}, {kGiB, Utf16("\r\n[Veltrane]\r\nVATRate=19\r\n")}}},
     "19",
     "20",
     {0, {{0, "\xFF\xFE"}, {kGiB, Utf16("\r\n[Veltrane]\r\nVATRate=20\r\n")}}}},
};

TEST(LargeFiles, SparseGibibyteFilesAreReadAndWrittenInBoundedMemory) {
    const test_support::TempDir dir;
    const std::string path = dir.File("veltrane.vlt");
    long peakKiB = 0;
    for (const Case& shape : kCases) {
        SCOPED_TRACE(shape.name);
        Create(path, shape.before);
        const ChildRun get = VatRate({"get", path});
        EXPECT_EQ(get.status, 0);
        EXPECT_EQ(get.output, shape.rate + "\n");
        EXPECT_LT(get.peakKiB, kMaxPeakKiB);
        const ChildRun set = VatRate({"set", shape.newRate, path});
        EXPECT_EQ(set.status, 0) << set.output;
        EXPECT_LT(set.peakKiB, kMaxPeakKiB);
        EXPECT_EQ(Compare(path, shape.after), "");
        struct stat status {};
        ASSERT_EQ(stat(path.c_str(), &status), 0);
        EXPECT_LT(static_cast<std::uint64_t>(status.st_blocks) * 512, kMaxDiskBytes)
            << "the file no longer sparse";
        peakKiB = std::max({peakKiB, get.peakKiB, set.peakKiB});
    }
    ReportFigure("sparse files of 1 GiB (no line break, a 1 GiB line before the section or "
                 "the key, a 1 GiB value, UTF-16LE): read and written with every byte kept, "
                 "still sparse; peak memory of vat-rate get and set at most " +
                 std::to_string(peakKiB / 1024) + " MiB");
}

} // namespace sparse
#endif
