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
#include <cstring>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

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

#if defined(VRU_VAT_RATE)
// About 8 MB, the rate first: a change of the rate's length moves every byte after it.
std::string HardLinkedFile(const std::string& rate) {
    std::string bytes = "[Veltrane]\r\nVATRate=" + rate + "\r\n";
    for (int i = 0; i < 300000; ++i)
        bytes += "[Tail" + std::to_string(i) + "]\r\nK = v" + std::to_string(i) + "\r\n";
    return bytes;
}

// How long vat-rate takes here to set the rate of that file in place, from start to end.
std::chrono::microseconds SetDuration(const std::string& path, const std::string& before) {
    std::vector<std::chrono::microseconds> durations;
    for (int run = 0; run < 3; ++run) {
        test_support::WriteFile(path, before);
        const auto start = std::chrono::steady_clock::now();
        writer_process::Writer(std::vector<std::string>{"set", "20", path}, {}, VRU_VAT_RATE)
            .Wait();
        durations.push_back(std::chrono::duration_cast<std::chrono::microseconds>(
            std::chrono::steady_clock::now() - start));
    }
    std::sort(durations.begin(), durations.end());
    return durations[1];
}

// The requests to end (SIGTERM, SIGINT, SIGHUP) sent to vat-rate at moments spread over its
// rewrite in place of a large hard-linked file: each is taken before the rewrite begins or
// once it has ended, never within it, so that the file holds the old rate or the new one
// with every other byte intact, and no temporary file is left.
TEST(RequestsToEndMidRewriteInPlace, LeaveTheOldRateOrTheNewWithEveryOtherByteIntact) {
    constexpr int kRequestsPerSignal = 12;
    const TempDir directory;
    const std::string path = directory.File("veltrane.vlt");
    const std::string before = HardLinkedFile("17.5");
    const std::string after = HardLinkedFile("20");
    test_support::WriteFile(path, before);
    ASSERT_EQ(link(path.c_str(), directory.File("second-name.vlt").c_str()), 0);
    const auto span = SetDuration(path, before) * 6 / 5;
    int endedOld = 0, endedNew = 0, finished = 0;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        for (int round = 0; round < kRequestsPerSignal; ++round) {
            SCOPED_TRACE(std::string(strsignal(signal)) + ", round " + std::to_string(round));
            test_support::WriteFile(path, before);
            writer_process::Writer vatRate({"set", "20", path}, {}, VRU_VAT_RATE);
            std::this_thread::sleep_for(span * (2 * round + 1) / (2 * kRequestsPerSignal));
            vatRate.Signal(signal);
            const writer_process::Outcome outcome = vatRate.Wait();
            const std::string bytes = ReadFile(path);
            const bool isNew = bytes == after;
            ASSERT_TRUE(isNew || bytes == before) << FirstDifference(after, bytes);
            ASSERT_TRUE(outcome.signal == signal || (outcome.exited && outcome.exitCode == 0));
            (outcome.signal == signal ? (isNew ? endedNew : endedOld) : finished) += 1;
            ASSERT_EQ(TemporaryFilesIn(directory.Path()), std::vector<std::string>{});
        }
    }
    ReportFigure("requests to end mid-rewrite in place: " + std::to_string(3 * kRequestsPerSignal) +
                 " SIGTERMs, SIGINTs and SIGHUPs to vat-rate on a " +
                 std::to_string(after.size() / 1000) + " kB hard-linked file, spread over a " +
                 std::to_string(span.count() / 1000) + " ms write: " + std::to_string(endedOld) +
                 " ended it before the rewrite, " + std::to_string(endedNew) + " after it, " +
                 std::to_string(finished) +
                 " came after the end; every file whole, no temporary file");
}
#endif

} // namespace
