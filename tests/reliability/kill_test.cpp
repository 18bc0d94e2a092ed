// A writer killed at moments spread over the whole of a write to a settings file of
// several megabytes, hundreds of times: each time the file must hold the old rate or the
// new one with every other byte intact, and the next write must leave no debris.
#include "figures.h"
#include "settings/common/file_replace.h"
#include "settings/ini_file.h"
#include "temp_dir.h"
#include "writer_process.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <thread>

namespace {

using namespace std::chrono_literals;
using test_support::ReadFile;
using test_support::TempDir;
using test_support::WriteFile;

constexpr int kKills = 300;
constexpr int kHeadSections = 20000;
constexpr int kTailSections = 30000;

// The settings file around the rate: about 1.9 MB before it and 1.9 MB after it.
struct BigFile {
    std::string head;
    std::string tail;

    BigFile() {
        for (int i = 0; i < kHeadSections; ++i) {
            const std::string n = std::to_string(i);
            head += "; note " + n + ", kept byte for byte across every write\r\n[Head" + n +
                    "]\r\nKey" + n + "=value " + n + "\r\n";
        }
        head += "[Veltrane]\r\nVATRate=";
        tail = "\r\nAfterRate=1\r\n";
        for (int i = 0; i < kTailSections; ++i)
            tail += "[Tail" + std::to_string(i) + "]\r\nK = v" + std::to_string(i) + "\r\n";
    }

    std::string WithRate(const std::string& rate) const { return head + rate + tail; }
};

std::string Rate(int round) {
    return std::to_string(round % 50) + "." + std::to_string(round);
}

// Where two files part, for a failure message.
std::string FirstDifference(const std::string& expected, const std::string& actual) {
    const auto parted =
        std::mismatch(expected.begin(), expected.end(), actual.begin(), actual.end());
    return "size " + std::to_string(actual.size()) + " (expected " +
           std::to_string(expected.size()) + "), first difference at byte " +
           std::to_string(parted.first - expected.begin());
}

std::vector<std::string> TemporaryFilesIn(const std::string& directory) {
    std::vector<std::string> names = test_support::ListDirectory(directory);
    std::erase_if(
        names, [](const std::string& name) { return !name.ends_with(file_replace::kTempSuffix); });
    return names;
}

// How long a whole write takes here, from the writer's start to its end.
std::chrono::microseconds WriteDuration(const std::string& path, const BigFile& file) {
    std::vector<std::chrono::microseconds> durations;
    for (const char* rate : {"1", "2", "3", "4", "5"}) {
        const auto start = std::chrono::steady_clock::now();
        writer_process::Run(writer_process::WriteArguments(path, rate));
        durations.push_back(std::chrono::duration_cast<std::chrono::microseconds>(
            std::chrono::steady_clock::now() - start));
    }
    std::sort(durations.begin(), durations.end());
    WriteFile(path, file.WithRate("17.5"));
    return durations[durations.size() / 2];
}

// The write after a kill: sometimes the rate the file holds already (nothing to change),
// sometimes the one before, sometimes a new one; each must sweep what the kill left.
std::string NextRate(int round, const std::string& current, const std::string& previous) {
    switch (round % 3) {
    case 0:
        return current;
    case 1:
        return previous;
    default:
        return "n" + std::to_string(round);
    }
}

TEST(KillsMidWrite, EveryKillLeavesTheOldRateOrTheNewWithEveryOtherByteIntact) {
    const TempDir directory;
    const std::string path = directory.File("veltrane.vlt");
    const BigFile file;
    WriteFile(path, file.WithRate("17.5"));
    const auto span = WriteDuration(path, file) * 6 / 5;
    std::string current = "17.5";
    int killedOld = 0;
    int killedNew = 0;
    int finished = 0;
    for (int round = 0; round < kKills; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::string wanted = Rate(round);
        writer_process::Writer writer(writer_process::WriteArguments(path, wanted), {});
        std::this_thread::sleep_for(span * round / kKills);
        writer.Kill();
        const bool killed = writer.Wait().signal == SIGKILL;
        const std::string bytes = ReadFile(path);
        const bool isNew = bytes == file.WithRate(wanted);
        ASSERT_TRUE(isNew || bytes == file.WithRate(current))
            << FirstDifference(file.WithRate(current), bytes);
        (killed ? (isNew ? killedNew : killedOld) : finished) += 1;
        const std::string previous = current;
        current = isNew ? wanted : current;
        current = NextRate(round, current, previous);
        TIniFile(path).WriteString("Veltrane", "VATRate", current);
        ASSERT_EQ(ReadFile(path), file.WithRate(current));
        ASSERT_EQ(TemporaryFilesIn(directory.Path()), std::vector<std::string>{});
    }
    ReportFigure("kills mid-write: " + std::to_string(kKills) + " SIGKILLs on a " +
                 std::to_string(file.WithRate(current).size() / 1000) +
                 " kB file, spread over a write of " + std::to_string(span.count() / 1000) +
                 " ms: " + std::to_string(killedOld) + " left the old rate, " +
                 std::to_string(killedNew) + " the new, " + std::to_string(finished) +
                 " came after the end; every file whole, no temporary file after the next write");
}

} // namespace
