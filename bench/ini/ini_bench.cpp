// TIniFile::ReadString and WriteString on settings files of growing size, each timed beside
// its floor: the bare file operations that any reader or safe writer of the same file must
// do. A summary after the run gives the ratios to the floors and how cost grows with size.

#include "bench_files.h"
#include "settings/ini_file.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using namespace ini_bench;

constexpr std::int64_t kSmall = std::int64_t{4} << 10;
constexpr std::int64_t kMedium = std::int64_t{1} << 20;
constexpr std::int64_t kLarge = std::int64_t{16} << 20;
// Sparse files of NUL bytes without a line break, the shape that once cost memory and time
// in proportion to the file: read beside `cat`, which any reader of the bytes must match.
constexpr std::int64_t kGiB = std::int64_t{1} << 30;
constexpr std::int64_t kSparseSizes[] = {kGiB, 4 * kGiB};
constexpr double kSparseReadGoal = 2.0;
// A sparse file far larger than any settings file, which `cat` would take minutes over: its
// holes hold no line break and no key, so a read costs time by the file's data alone.
constexpr std::int64_t kHugeSparse = 64 * kGiB;
constexpr double kHugeSparseReadGoalSeconds = 0.1;
// An ordinary read and write at most this many times their floors.
constexpr double kReadGoal = 1.2;
constexpr double kWriteGoal = 1.2;

// The file every benchmark works on, in a directory of its own that goes with it.
struct SettingsFile {
    explicit SettingsFile(const benchmark::State& state)
        : text(MakeSettingsText(static_cast<std::size_t>(state.range(0)), kRates[0])),
          path(directory.File("veltrane.ini")) {
        WriteWholeFile(path, text);
    }
    TempDir directory;
    std::string text;
    std::string path;
};

void SetBytesProcessed(benchmark::State& state, std::size_t fileSize) {
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fileSize));
}

void IniReadString(benchmark::State& state) {
    const SettingsFile file(state);
    const TIniFile ini(file.path);
    if (ini.ReadString(kSection, kKey, "") != kRates[0]) {
        state.SkipWithError("the rate does not read back from the generated file");
        return;
    }
    for (auto _ : state) {
        std::string rate = ini.ReadString(kSection, kKey, "17.5");
        benchmark::DoNotOptimize(rate);
    }
    SetBytesProcessed(state, file.text.size());
}

void ReadFloor(benchmark::State& state) {
    const SettingsFile file(state);
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadFileBytes(file.path));
    SetBytesProcessed(state, file.text.size());
}

// Writes the two rates in turn, so that every write changes the file, and checks that the
// last one reads back.
void WriteRatesInTurn(benchmark::State& state, const std::string& path) {
    TIniFile ini(path);
    std::size_t turn = 0;
    for (auto _ : state) {
        turn ^= 1;
        ini.WriteString(kSection, kKey, kRates[turn]);
    }
    if (ini.ReadString(kSection, kKey, "") != kRates[turn])
        state.SkipWithError("the last rate written does not read back");
}

void IniWriteString(benchmark::State& state) {
    const SettingsFile file(state);
    WriteRatesInTurn(state, file.path);
    SetBytesProcessed(state, file.text.size());
}

void WriteFloor(benchmark::State& state) {
    const SettingsFile file(state);
    const std::string texts[2] = {file.text, MakeSettingsText(file.text.size(), kRates[1])};
    std::size_t turn = 0;
    for (auto _ : state) {
        turn ^= 1;
        ReplaceFileBytes(file.path, texts[turn]);
    }
    SetBytesProcessed(state, file.text.size());
}

struct SparseFile {
    explicit SparseFile(const benchmark::State& state) : path(directory.File("veltrane.ini")) {
        MakeSparseFile(path, static_cast<std::uint64_t>(state.range(0)));
        // The first read of a new sparse file costs several times any later one, whoever
        // reads it: that one is not timed, for any benchmark. `cat` would take minutes over
        // the largest, whose first read is our own.
        if (state.range(0) < kHugeSparse)
            CatFile(path);
        else
            TIniFile(path).ReadString(kSection, kKey, "");
    }
    TempDir directory;
    std::string path;
};

void IniReadSparse(benchmark::State& state) {
    const SparseFile file(state);
    const TIniFile ini(file.path);
    for (auto _ : state) {
        std::string rate = ini.ReadString(kSection, kKey, "17.5");
        benchmark::DoNotOptimize(rate);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void CatFloor(benchmark::State& state) {
    const SparseFile file(state);
    for (auto _ : state)
        CatFile(file.path);
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

// The first write adds the section at the end; the others change the rate there.
void IniWriteSparse(benchmark::State& state) {
    const SparseFile file(state);
    WriteRatesInTurn(state, file.path);
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

// Disk flushes cost wall time, not CPU time, so real time is what is compared.
void Register(const char* name, void (*function)(benchmark::State&)) {
    benchmark::RegisterBenchmark(name, function)
        ->Arg(kSmall)
        ->Arg(kMedium)
        ->Arg(kLarge)
        ->UseRealTime()
        ->Unit(benchmark::kMicrosecond);
}

void RegisterSparse(const char* name, void (*function)(benchmark::State&), bool huge) {
    benchmark::internal::Benchmark* benchmark = benchmark::RegisterBenchmark(name, function);
    for (const std::int64_t size : kSparseSizes)
        benchmark->Arg(size);
    if (huge)
        benchmark->Arg(kHugeSparse);
    benchmark->UseRealTime()->Unit(benchmark::kMillisecond);
}

// Prints the usual table and keeps each benchmark's time per operation for the summary:
// the median where the run was repeated, else the single measurement.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    // Colour only on a terminal, so that a saved run reads cleanly.
    SummaryReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            Record(run);
        ConsoleReporter::ReportRuns(runs);
    }

    void PrintSummary() const;

private:
    using Key = std::pair<std::string, std::int64_t>; // benchmark name, file size

    void Record(const Run& run) {
        if (run.error_occurred)
            return;
        const Key key{run.run_name.function_name, std::stoll(run.run_name.args)};
        const double seconds =
            run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
        if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
            medians_[key] = seconds;
        else if (run.run_type == Run::RT_Iteration)
            samples_[key].push_back(seconds);
    }

    // Seconds per operation, or a negative number where the benchmark did not run.
    double Seconds(const std::string& name, std::int64_t size) const {
        const Key key{name, size};
        if (const auto median = medians_.find(key); median != medians_.end())
            return median->second;
        const auto samples = samples_.find(key);
        if (samples == samples_.end())
            return -1;
        std::vector<double> sorted = samples->second;
        std::sort(sorted.begin(), sorted.end());
        return sorted[sorted.size() / 2];
    }

    void PrintRatioRow(std::int64_t size) const;
    void PrintSparseRow(std::int64_t size) const;
    void PrintHugeSparseRow() const;
    void PrintGrowth(const char* label, const std::string& name) const;
    void PrintGoal(const char* label, const std::string& name, const std::string& floor,
                   std::int64_t size, double goal) const;

    std::map<Key, double> medians_;
    std::map<Key, std::vector<double>> samples_;
};

std::string SizeLabel(std::int64_t size) {
    return size >= kMedium ? std::to_string(size >> 20) + " MiB"
                           : std::to_string(size >> 10) + " KiB";
}

void PrintMilliseconds(double seconds) {
    if (seconds < 0)
        std::printf(" %11s", "-");
    else
        std::printf(" %8.3f ms", seconds * 1e3);
}

void PrintRatio(double value, double floor) {
    if (value < 0 || floor <= 0)
        std::printf(" %6s", "-");
    else
        std::printf(" %5.2fx", value / floor);
}

void SummaryReporter::PrintRatioRow(std::int64_t size) const {
    const double read = Seconds("ReadString", size);
    const double readFloor = Seconds("ReadFloor", size);
    const double write = Seconds("WriteString", size);
    const double writeFloor = Seconds("WriteFloor", size);
    std::printf("%-8s", SizeLabel(size).c_str());
    PrintMilliseconds(read);
    PrintMilliseconds(readFloor);
    PrintRatio(read, readFloor);
    PrintMilliseconds(write);
    PrintMilliseconds(writeFloor);
    PrintRatio(write, writeFloor);
    std::printf("\n");
}

// Cost is linear when 16 times the bytes take about 16 times as long (a fixed cost per call,
// such as the flushes of a write, makes it less).
void SummaryReporter::PrintGrowth(const char* label, const std::string& name) const {
    const double medium = Seconds(name, kMedium);
    const double large = Seconds(name, kLarge);
    if (medium > 0 && large > 0)
        std::printf("  %-12s %5.1fx the time for 16x the bytes\n", label, large / medium);
}

void SummaryReporter::PrintGoal(const char* label, const std::string& name,
                                const std::string& floor, std::int64_t size, double goal) const {
    const double value = Seconds(name, size);
    const double base = Seconds(floor, size);
    if (value <= 0 || base <= 0)
        return;
    const double ratio = value / base;
    std::printf("  %-12s %.2fx its floor at %s (goal <= %.2fx): %s\n", label, ratio,
                SizeLabel(size).c_str(), goal, ratio <= goal ? "met" : "MISSED");
}

void SummaryReporter::PrintSparseRow(std::int64_t size) const {
    const double read = Seconds("ReadSparse", size);
    const double floor = Seconds("CatFloor", size);
    const double write = Seconds("WriteSparse", size);
    if (read < 0 && floor < 0 && write < 0)
        return;
    std::printf("%-8s", (std::to_string(size >> 30) + " GiB").c_str());
    PrintMilliseconds(read);
    PrintMilliseconds(floor);
    PrintRatio(read, floor);
    if (read > 0 && floor > 0)
        std::printf(" %-6s", read / floor <= kSparseReadGoal ? "met" : "MISSED");
    else
        std::printf(" %-6s", "");
    PrintMilliseconds(write);
    std::printf("\n");
}

void SummaryReporter::PrintHugeSparseRow() const {
    const double read = Seconds("ReadSparse", kHugeSparse);
    const double write = Seconds("WriteSparse", kHugeSparse);
    if (read < 0 && write < 0)
        return;
    std::printf("%-8s", (std::to_string(kHugeSparse >> 30) + " GiB").c_str());
    PrintMilliseconds(read);
    std::printf(" %11s %7s", "-", "-");
    if (read > 0)
        std::printf(" %-6s", read <= kHugeSparseReadGoalSeconds ? "met" : "MISSED");
    else
        std::printf(" %-6s", "");
    PrintMilliseconds(write);
    std::printf("\n");
}

void SummaryReporter::PrintSummary() const {
    std::printf("\nSummary (real time per operation%s)\n", medians_.empty() ? "" : ", medians");
    std::printf("%-8s %11s %11s %7s %11s %11s %7s\n", "size", "read", "read floor", "ratio",
                "write", "write floor", "ratio");
    for (const std::int64_t size : {kSmall, kMedium, kLarge})
        PrintRatioRow(size);
    std::printf("\nGrowth from 1 MiB to 16 MiB, and the goals at 1 MiB and 16 MiB:\n");
    PrintGrowth("read", "ReadString");
    PrintGrowth("read floor", "ReadFloor");
    PrintGrowth("write", "WriteString");
    PrintGrowth("write floor", "WriteFloor");
    for (const std::int64_t size : {kMedium, kLarge}) {
        PrintGoal("read", "ReadString", "ReadFloor", size, kReadGoal);
        PrintGoal("write", "WriteString", "WriteFloor", size, kWriteGoal);
    }
    std::printf("\nSparse files of NUL bytes without a line break (read goal <= %.2fx cat, and "
                "under %.1f s at %lld GiB):\n",
                kSparseReadGoal, kHugeSparseReadGoalSeconds,
                static_cast<long long>(kHugeSparse >> 30));
    std::printf("%-8s %11s %11s %7s %-6s %11s\n", "size", "read", "cat", "ratio", "goal", "write");
    for (const std::int64_t size : kSparseSizes)
        PrintSparseRow(size);
    PrintHugeSparseRow();
}

} // namespace

int main(int argc, char** argv) {
    Register("ReadString", IniReadString);
    Register("ReadFloor", ReadFloor);
    Register("WriteString", IniWriteString);
    Register("WriteFloor", WriteFloor);
    RegisterSparse("ReadSparse", IniReadSparse, true);
    RegisterSparse("CatFloor", CatFloor, false);
    RegisterSparse("WriteSparse", IniWriteSparse, true);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintSummary();
    benchmark::Shutdown();
    return 0;
}
