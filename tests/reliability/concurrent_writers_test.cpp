// Several writer processes update one settings file at the same time, some adding keys,
// some rewriting the rate. No change may be lost, and wherever the write replaces the
// file whole, a reader watching meanwhile must only ever see well-formed files.
#include "figures.h"
#include "settings/ini_file.h"
#include "temp_dir.h"
#include "writer_process.h"

#include <atomic>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace {

using test_support::TempDir;
using test_support::WriteFile;

constexpr int kWriters = 4;

// How the file stands when the writers start: the bytes around the section that they
// change, which must never change, and whether it is a hard-linked file (rewritten in
// place, where a reader may see a rewrite half done) or missing altogether. A race at
// the file's creation can only happen once per trial, hence many short trials there.
struct Layout {
    const char* name;
    std::string before;
    std::string initialEntries;
    std::string after;
    bool hardLinked;
    int trials;
    int rounds;
};

const Layout kLayouts[] = {
    {"ReplacedWhole", "; shared\r\n[Before]\r\nA=1\r\n\r\n[Veltrane]\r\n", "VATRate=17.5\r\n",
     "\r\n[After]\r\nZ=26\r\n", false, 2, 50},
    {"HardLinkedRewrittenInPlace", "[Veltrane]\r\n", "VATRate=17.5\r\n", "\r\n[After]\r\n", true, 2,
     50},
    {"MissingAtFirst", "[Veltrane]\r\n", "", "", false, 40, 4},
};

void PrintTo(const Layout& layout, std::ostream* out) {
    *out << layout.name;
}

// Writers 0 and 1 add one key per round; writers 2 and 3 rewrite the rate each round.
std::vector<std::string> WriterArguments(const std::string& path, int writer, int rounds) {
    const std::string id = std::to_string(writer);
    if (writer < 2)
        return {"series", path, "Veltrane", "W" + id + "_{n}", "{n}", std::to_string(rounds)};
    return {"series", path, "Veltrane", "VATRate", id + ".{n}", std::to_string(rounds)};
}

// What one look at the file showed: keys added so far per adder, and the rate's writer
// and round (nullopt while no writer's rate stands).
struct Observation {
    std::map<int, int> added;
    std::optional<std::pair<int, int>> rate;
};

// One line of the section as the writers leave it; false where it is none of theirs.
bool ReadEntry(const std::string& line, Observation& seen) {
    int writer = 0;
    int round = 0;
    int value = 0;
    char end = 0;
    if (line == "VATRate=17.5\r")
        return true;
    if (std::sscanf(line.c_str(), "VATRate=%d.%d%c", &writer, &round, &end) == 3 && end == '\r') {
        seen.rate = {writer, round};
        return true;
    }
    if (std::sscanf(line.c_str(), "W%d_%d=%d%c", &writer, &round, &value, &end) == 4 &&
        end == '\r' && round == value && round == seen.added[writer]) {
        ++seen.added[writer];
        return true;
    }
    return false;
}

// "" when `bytes` is the starting file with the writers' keys, in their order, and one
// rate at most; else what is wrong with it.
std::string Inspect(const Layout& layout, const std::string& bytes, Observation& seen) {
    if (bytes.size() < layout.before.size() + layout.after.size() ||
        !bytes.starts_with(layout.before) || !bytes.ends_with(layout.after))
        return "the lines around the section changed";
    std::istringstream lines(bytes.substr(
        layout.before.size(), bytes.size() - layout.before.size() - layout.after.size()));
    int rates = 0;
    for (std::string line; std::getline(lines, line);) {
        if (!ReadEntry(line, seen))
            return "unexpected line: " + line;
        rates += line.starts_with("VATRate=") ? 1 : 0;
    }
    if (rates > 1 || (rates == 0 && !layout.initialEntries.empty()))
        return std::to_string(rates) + " rate lines";
    return "";
}

// "" when `later` shows nothing that `earlier` showed undone.
std::string CompareProgress(const Observation& earlier, const Observation& later) {
    for (const auto& [writer, count] : earlier.added) {
        const auto found = later.added.find(writer);
        if (found == later.added.end() || found->second < count)
            return "keys of writer " + std::to_string(writer) + " vanished";
    }
    if (earlier.rate && !later.rate)
        return "a written rate vanished";
    if (earlier.rate && later.rate->first == earlier.rate->first &&
        later.rate->second < earlier.rate->second)
        return "the rate went back to an older one of writer " + std::to_string(later.rate->first);
    return "";
}

// Reads the file again and again until stopped, checking each look against the last.
class Watcher {
public:
    Watcher(const Layout& layout, std::string path)
        : layout_(layout), path_(std::move(path)), thread_([this] { Watch(); }) {}
    ~Watcher() { Stop(); }

    void Stop() {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
    }
    int Looks() const { return looks_; }
    const std::string& Problem() const { return problem_; }

private:
    void Watch() {
        Observation last;
        while (!stop_ && problem_.empty()) {
            if (access(path_.c_str(), F_OK) != 0)
                continue; // not created yet
            Observation now;
            problem_ = Inspect(layout_, test_support::ReadFile(path_), now);
            if (problem_.empty())
                problem_ = CompareProgress(last, now);
            last = now;
            ++looks_;
        }
    }

    const Layout& layout_;
    std::string path_;
    std::atomic<bool> stop_ = false;
    int looks_ = 0;
    std::string problem_;
    std::thread thread_;
};

// One trial: the file set up afresh, all writers started at once, the file watched
// meanwhile where it is replaced whole. Returns the number of looks taken.
int RunTrial(const Layout& layout) {
    const TempDir directory;
    const std::string path = directory.File("veltrane.vlt");
    if (!layout.initialEntries.empty())
        WriteFile(path, layout.before + layout.initialEntries + layout.after);
    if (layout.hardLinked) {
        EXPECT_EQ(link(path.c_str(), directory.File("twin.vlt").c_str()), 0);
    }
    std::optional<Watcher> watcher;
    if (!layout.hardLinked)
        watcher.emplace(layout, path);
    std::vector<std::unique_ptr<writer_process::Writer>> writers;
    for (int writer = 0; writer < kWriters; ++writer)
        writers.push_back(std::make_unique<writer_process::Writer>(
            WriterArguments(path, writer, layout.rounds), writer_process::Environment{}));
    for (auto& writer : writers) {
        const writer_process::Outcome outcome = writer->Wait();
        EXPECT_EQ(outcome.exitCode, 0) << outcome.output;
    }
    if (watcher) {
        watcher->Stop();
        EXPECT_EQ(watcher->Problem(), "");
    }
    Observation final;
    EXPECT_EQ(Inspect(layout, test_support::ReadFile(path), final), "");
    EXPECT_EQ(final.added, (std::map<int, int>{{0, layout.rounds}, {1, layout.rounds}}));
    EXPECT_TRUE(final.rate && final.rate->second == layout.rounds - 1);
    for (const std::string& name : test_support::ListDirectory(directory.Path()))
        EXPECT_TRUE(name == "veltrane.vlt" || name == "twin.vlt") << name;
    return watcher ? watcher->Looks() : 0;
}

class ConcurrentWriters : public ::testing::TestWithParam<Layout> {};

TEST_P(ConcurrentWriters, NoChangeIsLostAndEveryLookFindsAWholeFile) {
    const Layout& layout = GetParam();
    int looks = 0;
    for (int trial = 0; trial < layout.trials && !HasFailure(); ++trial)
        looks += RunTrial(layout);
    const int updates = layout.trials * kWriters * layout.rounds;
    ReportFigure(
        "concurrent writers, " + std::string(layout.name) + ": " + std::to_string(layout.trials) +
        " trials of " + std::to_string(kWriters) + " processes, " + std::to_string(updates) +
        " updates, none lost" +
        (looks ? "; " + std::to_string(looks) + " reads meanwhile, every one well formed" : ""));
}

INSTANTIATE_TEST_SUITE_P(Layouts, ConcurrentWriters, ::testing::ValuesIn(kLayouts),
                         [](const auto& row) { return std::string(row.param.name); });

} // namespace
