// Peak memory of one TIniFile::ReadString and one TIniFile::WriteString on a large settings
// file, as a multiple of the file's size. Each operation runs in a fresh child process, so
// that its peak resident set is its own and not one left over from the file's generation or
// from the other operation.
//
// Usage: ini_peak_memory [file size in bytes, default 16 MiB]
//        ini_peak_memory --sparse SIZE   a sparse file of NUL bytes without a line break,
//                                        whose goal is an absolute bound, not a multiple

#include "bench_files.h"
#include "settings/ini_file.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace ini_bench;

constexpr double kGoal = 3.0;
constexpr long long kSparseGoalBytes = 64LL << 20;

long PeakResidentKiB() {
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Runs `operation` in a child process; the growth of the child's peak resident set in
// bytes, or -1 where the operation failed.
long long PeakGrowth(const std::function<bool()>& operation) {
    int channel[2];
    if (pipe(channel) != 0)
        return -1;
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        const long before = PeakResidentKiB();
        bool done = false;
        try {
            done = operation();
        } catch (const std::exception& error) {
            std::fprintf(stderr, "%s\n", error.what());
        }
        const long long growth = done ? (PeakResidentKiB() - before) * 1024LL : -1;
        (void)!write(channel[1], &growth, sizeof growth);
        // Skip destructors: the temporary directory belongs to the parent.
        _exit(done ? 0 : 1);
    }
    close(channel[1]);
    long long growth = -1;
    if (child < 0 || read(channel[0], &growth, sizeof growth) != sizeof growth)
        growth = -1;
    close(channel[0]);
    int status = 0;
    if (child > 0)
        waitpid(child, &status, 0);
    return growth;
}

// Prints one operation's figure; false where it could not be measured. A missed goal is
// printed, not failed: this is a measurement, and the caller reads the verdict.
bool Report(const char* label, long long growth, std::size_t fileSize, bool hasGoal) {
    if (growth < 0) {
        std::printf("  %-12s failed\n", label);
        return false;
    }
    const double multiple = static_cast<double>(growth) / static_cast<double>(fileSize);
    std::printf("  %-12s %7.1f MiB  %5.2fx the file size", label,
                static_cast<double>(growth) / (1 << 20), multiple);
    if (hasGoal)
        std::printf("  (goal <= %.2fx): %s", kGoal, multiple <= kGoal ? "met" : "MISSED");
    std::printf("\n");
    return true;
}

} // namespace

// Prints one operation's figure on a sparse file against the absolute bound.
bool ReportSparse(const char* label, long long growth) {
    if (growth < 0) {
        std::printf("  %-12s failed\n", label);
        return false;
    }
    std::printf("  %-12s %7.1f MiB  (goal <= %lld MiB): %s\n", label,
                static_cast<double>(growth) / (1 << 20), kSparseGoalBytes >> 20,
                growth <= kSparseGoalBytes ? "met" : "MISSED");
    return true;
}

int SparseMain(std::uint64_t size) {
    const TempDir directory;
    const std::string path = directory.File("veltrane.ini");
    MakeSparseFile(path, size);
    const long long read =
        PeakGrowth([&] { return TIniFile(path).ReadString(kSection, kKey, "17.5") == "17.5"; });
    const long long write = PeakGrowth([&] {
        TIniFile(path).WriteString(kSection, kKey, kRates[1]);
        return true;
    });
    const bool written = TIniFile(path).ReadString(kSection, kKey, "") == kRates[1];
    std::printf("Peak memory growth (ru_maxrss, one process per operation), sparse file of %llu "
                "NUL bytes without a line break:\n",
                static_cast<unsigned long long>(size));
    bool ok = ReportSparse("ReadString", read);
    ok = ReportSparse("WriteString", write) && ok;
    if (!written) {
        std::printf("  WriteString did not store the rate\n");
        ok = false;
    }
    return ok ? 0 : 1;
}

int main(int argc, char** argv) {
    if (argc > 2 && std::string(argv[1]) == "--sparse")
        return SparseMain(std::strtoull(argv[2], nullptr, 10));
    const std::size_t size = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : std::size_t{16} << 20;
    const TempDir directory;
    const std::string path = directory.File("veltrane.ini");
    std::size_t fileSize = 0;
    {
        const std::string text = MakeSettingsText(size, kRates[0]);
        WriteWholeFile(path, text);
        fileSize = text.size();
    }

    const long long read =
        PeakGrowth([&] { return TIniFile(path).ReadString(kSection, kKey, "") == kRates[0]; });
    const long long readFloor = PeakGrowth([&] { return ReadFileBytes(path) == fileSize; });
    const long long write = PeakGrowth([&] {
        TIniFile(path).WriteString(kSection, kKey, kRates[1]);
        return true;
    });
    const bool written = TIniFile(path).ReadString(kSection, kKey, "") == kRates[1];

    std::printf("Peak memory growth (ru_maxrss, one process per operation), %zu-byte file:\n",
                fileSize);
    bool ok = Report("ReadString", read, fileSize, true);
    ok = Report("read floor", readFloor, fileSize, false) && ok;
    ok = Report("WriteString", write, fileSize, true) && ok;
    if (!written) {
        std::printf("  WriteString did not store the rate\n");
        ok = false;
    }
    return ok ? 0 : 1;
}
