// Every system call that a write makes is made to fail in turn, with each of the errors a
// disk or a file system gives, and separately the writer is killed just before each one.
// The writer is a separate process with the fault library preloaded; a first clean run
// traces which calls the write makes, so that nothing is missed when the code changes.
#include "dir_snapshot.h"
#include "fault_shim.h"
#include "figures.h"
#include "file_attributes.h"
#include "flush_order.h"
#include "settings/common/file_replace.h"
#include "temp_dir.h"
#include "unprivileged.h"
#include "writer_process.h"

#include <cerrno>
#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using dir_snapshot::Snapshot;
using test_support::TempDir;
using test_support::WriteFile;
using writer_process::Outcome;

const std::string kValue = "20.25"; // longer than the old value: in place, the file grows
const std::string kOld =
    "; settings\r\n[Other]\r\nA=1\r\n\r\n[Veltrane]\r\nVATRate=17.5\r\nB=2\r\n";
const std::string kNew =
    "; settings\r\n[Other]\r\nA=1\r\n\r\n[Veltrane]\r\nVATRate=20.25\r\nB=2\r\n";
const std::string kCreated = "[Veltrane]\r\nVATRate=20.25\r\n";

// A file as the write finds it: what is set up beside it, which path the writer is given,
// which regular file must hold the result and what it must then hold.
struct Scenario {
    const char* name;
    void (*setUp)(const std::string& directory);
    const char* argument;
    const char* written;
    const std::string* expected;
};

void SetUpOtherUsersFile(const std::string& directory) {
    // Another owner than the writer (root in CI) puts fchown on the path too.
    WriteFile(directory + "veltrane.vlt", kOld);
    chmod((directory + "veltrane.vlt").c_str(), 0640);
    test_support::GiveToUnprivilegedUser(directory + "veltrane.vlt");
}

void SetUpHardLinkedFile(const std::string& directory) {
    WriteFile(directory + "veltrane.vlt", kOld);
    link((directory + "veltrane.vlt").c_str(), (directory + "twin.vlt").c_str());
}

void SetUpLinkedFile(const std::string& directory) {
    mkdir((directory + "real").c_str(), 0755);
    WriteFile(directory + "real/settings.ini", kOld);
    symlink("real/settings.ini", (directory + "veltrane.vlt").c_str());
}

void SetUpFileWithAclAndAttribute(const std::string& directory) {
    // What a replacement must carry over, so that each step of carrying it can be failed.
    const std::string path = directory + "veltrane.vlt";
    WriteFile(path, kOld);
    file_attributes::SetAcl(path, "u::rw-,u:65534:rw-,g::r--,m::rw-,o::---");
    file_attributes::SetAttribute(path, "user.origin", "set by hand");
}

void SetUpNothing(const std::string&) {}

void SetUpAbandonedTemporaryFile(const std::string& directory) {
    WriteFile(directory + "veltrane.vlt", kOld);
    WriteFile(directory + ".veltrane.vlt.deadbeef.vrutmp", "half a file");
}

const Scenario kScenarios[] = {
    {"ReplacedThroughATemporaryFile", SetUpOtherUsersFile, "veltrane.vlt", "veltrane.vlt", &kNew},
    {"ACLAndAttributeCarriedOver", SetUpFileWithAclAndAttribute, "veltrane.vlt", "veltrane.vlt",
     &kNew},
    {"HardLinkedRewrittenInPlace", SetUpHardLinkedFile, "veltrane.vlt", "twin.vlt", &kNew},
    {"SymbolicLinkWrittenThrough", SetUpLinkedFile, "veltrane.vlt", "real/settings.ini", &kNew},
    {"MissingFileCreated", SetUpNothing, "veltrane.vlt", "veltrane.vlt", &kCreated},
    {"AbandonedTemporaryFileSwept", SetUpAbandonedTemporaryFile, "veltrane.vlt", "veltrane.vlt",
     &kNew},
};

void PrintTo(const Scenario& scenario, std::ostream* out) {
    *out << scenario.name;
}

struct Call {
    std::string name;
    long nth = 0;
    std::string argument;
};

const struct {
    const char* name;
    int number;
} kErrors[] = {{"EIO", EIO}, {"ENOSPC", ENOSPC}, {"EACCES", EACCES}, {"EDQUOT", EDQUOT}};

// One write in a fresh directory set up for the scenario.
struct Trial {
    Outcome outcome;
    Snapshot after;
    std::string target;
};

Trial RunTrial(const Scenario& scenario, const writer_process::Environment& faults) {
    const TempDir directory;
    scenario.setUp(directory.Path());
    Trial trial;
    trial.target = directory.File(scenario.argument);
    trial.outcome = writer_process::Run(writer_process::WriteArguments(trial.target, kValue),
                                        writer_process::WithShim(faults));
    trial.after = dir_snapshot::Take(directory.Path());
    return trial;
}

std::vector<Call> TraceCalls(const Scenario& scenario) {
    const TempDir traceDirectory;
    const std::string trace = traceDirectory.File("calls");
    RunTrial(scenario, {{fault_shim::kTraceVariable, trace}});
    std::vector<Call> calls;
    std::map<std::string, long> seen;
    std::ifstream lines(trace);
    for (std::string name, argument; lines >> name && std::getline(lines, argument);)
        calls.push_back({name, ++seen[name], argument});
    return calls;
}

writer_process::Environment Fault(const Call& call, const char* action, int error) {
    return {{fault_shim::kCallVariable, call.name},
            {fault_shim::kNthVariable, std::to_string(call.nth)},
            {fault_shim::kActionVariable, action},
            {fault_shim::kErrnoVariable, std::to_string(error)}};
}

Snapshot WithoutTemporaryFiles(Snapshot snapshot) {
    std::erase_if(snapshot, [](const auto& entry) {
        return entry.first.ends_with(file_replace::kTempSuffix);
    });
    return snapshot;
}

class WriteFaults : public ::testing::TestWithParam<Scenario> {
protected:
    void SetUp() override {
        const Trial clean = RunTrial(GetParam(), {});
        ASSERT_EQ(clean.outcome.output, "ok\n");
        const TempDir directory;
        GetParam().setUp(directory.Path());
        old_ = dir_snapshot::Take(directory.Path());
        new_ = clean.after;
        ASSERT_TRUE(new_.contains(GetParam().written));
        ASSERT_TRUE(new_[GetParam().written].ends_with(": " + *GetParam().expected));
        ASSERT_TRUE(dir_snapshot::TemporaryFiles(new_).empty());
        calls_ = TraceCalls(GetParam());
        ASSERT_FALSE(calls_.empty());
    }

    // Temporary files in `after` that were not there before the write.
    std::string NewTemporaryFiles(const Snapshot& after) const {
        std::string report;
        for (const auto& [name, description] : dir_snapshot::TemporaryFiles(after)) {
            if (!old_.contains(name))
                report += "\n  temporary file left: " + name;
        }
        return report;
    }

    // "" when a faulted write either reported exactly the expected failure and left the
    // files as they were, or completed exactly as a clean write does; temporary files that
    // were there before may stay (their sweep may be what failed).
    std::string Judge(const Trial& trial) const {
        const Outcome& outcome = trial.outcome;
        if (!outcome.exited)
            return "the writer died of signal " + std::to_string(outcome.signal);
        if (!outcome.output.ends_with("injected\n"))
            return "the call was never made; output: " + outcome.output;
        const Snapshot after = WithoutTemporaryFiles(trial.after);
        if (outcome.output.starts_with("ok\n")) {
            const std::string report =
                NewTemporaryFiles(trial.after) + dir_snapshot::Difference(new_, after);
            return report.empty() ? "" : "reported success but" + report;
        }
        if (!outcome.output.starts_with("error: Unable to write to " + trial.target + "\n"))
            return "unexpected report: " + outcome.output;
        const std::string report = NewTemporaryFiles(trial.after) +
                                   dir_snapshot::Difference(WithoutTemporaryFiles(old_), after);
        return report.empty() ? "" : "reported failure but" + report;
    }

    Snapshot old_;
    Snapshot new_;
    std::vector<Call> calls_;
};

std::string Describe(const Call& call) {
    return call.name + " #" + std::to_string(call.nth) + " (" + call.argument + ")";
}

TEST_P(WriteFaults, EachFailedCallIsReportedAndLeavesTheFileAsItWas) {
    int reported = 0;
    int completed = 0;
    for (const Call& call : calls_) {
        for (const auto& error : kErrors) {
            SCOPED_TRACE(Describe(call) + " fails with " + error.name);
            const Trial trial = RunTrial(GetParam(), Fault(call, "fail", error.number));
            const std::string verdict = Judge(trial);
            EXPECT_TRUE(verdict.empty()) << verdict;
            (trial.outcome.output.starts_with("ok") ? completed : reported) += 1;
        }
    }
    ReportFigure("fault injection, " + std::string(GetParam().name) + ": " +
                 std::to_string(calls_.size()) + " calls, " + std::to_string(reported + completed) +
                 " faults injected, " + std::to_string(reported) +
                 " reported as failures with the file untouched, " + std::to_string(completed) +
                 " absorbed with the write complete");
}

// A kill at any moment leaves the old file or the new one, whole; temporary files that
// the killed writer leaves are gone after the next successful write.
TEST_P(WriteFaults, AKillBeforeAnyCallLeavesTheOldFileOrTheNew) {
    int sawOld = 0;
    int sawNew = 0;
    for (const Call& call : calls_) {
        SCOPED_TRACE("killed before " + Describe(call));
        const TempDir directory;
        GetParam().setUp(directory.Path());
        const std::string target = directory.File(GetParam().argument);
        const Outcome killed =
            writer_process::Run(writer_process::WriteArguments(target, kValue),
                                writer_process::WithShim(Fault(call, "kill", 0)));
        EXPECT_EQ(killed.signal, SIGKILL);
        const Snapshot after = WithoutTemporaryFiles(dir_snapshot::Take(directory.Path()));
        const bool isOld = after == WithoutTemporaryFiles(old_);
        const bool isNew = after == new_;
        EXPECT_TRUE(isOld || isNew) << dir_snapshot::Difference(WithoutTemporaryFiles(old_), after);
        (isNew ? sawNew : sawOld) += 1;
        EXPECT_EQ(writer_process::Run(writer_process::WriteArguments(target, kValue)).output,
                  "ok\n");
        const std::string left =
            dir_snapshot::Difference(new_, dir_snapshot::Take(directory.Path()));
        EXPECT_TRUE(left.empty()) << "after the next write:" << left;
    }
    ReportFigure("kill before each call, " + std::string(GetParam().name) + ": " +
                 std::to_string(calls_.size()) + " kills, file whole afterwards each time (" +
                 std::to_string(sawOld) + " old, " + std::to_string(sawNew) + " new)");
}

// The calls of one write, traced, and the last part of the written file's folder's path.
struct TracedWrite {
    Outcome outcome;
    std::vector<flush_order::TracedCall> calls;
    std::string folder;
};

TracedWrite TraceWrite(const Scenario& scenario, writer_process::Environment faults) {
    const TempDir traceDirectory;
    faults.emplace_back(fault_shim::kTraceVariable, traceDirectory.File("calls"));
    const TempDir directory;
    scenario.setUp(directory.Path());
    TracedWrite traced;
    traced.outcome = writer_process::Run(
        writer_process::WriteArguments(directory.File(scenario.argument), kValue),
        writer_process::WithShim(faults));
    traced.calls = flush_order::ReadTrace(traceDirectory.File("calls"));
    const std::string written = directory.File(scenario.written);
    const std::string folder = written.substr(0, written.rfind('/'));
    traced.folder = folder.substr(folder.rfind('/') + 1);
    return traced;
}

std::string Problems(const TracedWrite& traced) {
    std::string report;
    for (const std::string& problem : flush_order::Check(traced.calls, traced.folder))
        report += "\n  " + problem;
    return report;
}

// A power cut keeps only what was flushed, and whether a file system rescues a write that
// skipped a flush is its own heuristic. So the order is checked on the writer's own calls:
// each change flushed before the rename that puts it at the file's name, the folder flushed
// after that rename, both before the write returns. Each flush the write makes is needed
// for that: a writer without any one of them (it reports success all the same) must fail.
TEST_P(WriteFaults, FlushesEachChangeBeforeItsRenameAndTheFolderBeforeReturning) {
    const TracedWrite clean = TraceWrite(GetParam(), {});
    ASSERT_EQ(clean.outcome.output, "ok\n");
    EXPECT_EQ(Problems(clean), "");
    int flushes = 0;
    for (const Call& call : calls_) {
        if (call.name != "fsync" && call.name != "fdatasync")
            continue;
        ++flushes;
        SCOPED_TRACE("without " + Describe(call));
        const TracedWrite unsafe = TraceWrite(GetParam(), Fault(call, "skip", 0));
        EXPECT_EQ(unsafe.outcome.output, "ok\ninjected\n");
        EXPECT_NE(Problems(unsafe), "");
    }
    EXPECT_GE(flushes, 1);
}

// Names of the symbols that an `nm` command lists, one per line.
std::set<std::string> Symbols(const std::string& command) {
    std::set<std::string> names;
    const std::unique_ptr<FILE, int (*)(FILE*)> output(popen(command.c_str(), "r"), pclose);
    char line[1024];
    while (output && std::fgets(line, sizeof line, output.get())) {
        std::string name(line);
        name.erase(name.find_last_not_of("\r\n") + 1);
        if (!name.empty() && !name.ends_with(":"))
            names.insert(name);
    }
    return names;
}

// Calls into libc that reach no settings file: nothing to fail there. (iconv_open reads
// the C library's own conversion modules, never a file of ours; getcwd and getauxval only
// tell where the program was started from; geteuid tells whose links may be followed;
// nanosleep paces the wait for a lock; pthread_sigmask holds off the requests to end; the
// acl_ accessors and acl_free look only at an ACL already read into memory.)
const std::set<std::string> kTouchNoFile = {
    "clock",
    "closedir",
    "dirfd",
    "free",
    "getauxval",
    "getcwd",
    "getenv",
    "geteuid",
    "getpid",
    "iconv",
    "iconv_close",
    "iconv_open",
    "malloc",
    "memchr",
    "memcmp",
    "memcpy",
    "memmove",
    "memset",
    "readdir",
    "readlink",
    "snprintf",
    "strlen",
    "nanosleep",
    "pthread_sigmask",
    "sigaddset",
    "sigemptyset",
    "acl_free",
    "acl_get_entry",
    "acl_get_perm",
    "acl_get_permset",
    "acl_get_qualifier",
    "acl_get_tag_type",
};

// Libraries that make the file calls themselves, on the descriptors we give them; the
// next test checks that those calls are wrapped.
const std::set<std::string> kThroughLibraries = {"acl_get_file", "attr_copy_fd", "perm_copy_fd"};

// The fault library can only fail calls it wraps: a call the settings library starts to
// make (say pwritev instead of pwrite) must be wrapped too, or the faults above would
// silently pass it by.
TEST(FaultShim, WrapsEveryCallOfTheSettingsLibraryThatReachesAFile) {
    const std::set<std::string> wrapped =
        Symbols("nm -D --defined-only --format=just-symbols " VRU_FAULT_SHIM " 2>/dev/null");
    const std::set<std::string> called =
        Symbols("nm -u --format=just-symbols " VRU_SETTINGS_LIBRARY " 2>/dev/null");
    if (wrapped.empty() || called.empty())
        GTEST_SKIP() << "nm (binutils) is needed to list the symbols";
    for (const std::string& name : called) {
        if (name.starts_with("_") || kTouchNoFile.contains(name) ||
            kThroughLibraries.contains(name))
            continue;
        EXPECT_TRUE(wrapped.contains(name)) << name << " is not wrapped in fault_shim.cpp";
    }
}

// A call on a descriptor that reads or sets what a file holds besides its bytes (fstat,
// fchmod, fgetxattr, ...): what libacl and libattr do with the descriptors we pass them.
// Also getxattr, by which acl_get_file reads a folder's ACL through its /proc/self/fd name.
bool IsDescriptorMetadataCall(const std::string& name) {
    if (name == "getxattr")
        return true;
    return name.starts_with("f") &&
           (name.find("xattr") != std::string::npos || name.find("stat") != std::string::npos ||
            name.find("chmod") != std::string::npos || name.find("chown") != std::string::npos);
}

TEST(FaultShim, WrapsTheDescriptorCallsOfTheLibrariesThatCarryMetadata) {
    const std::set<std::string> wrapped =
        Symbols("nm -D --defined-only --format=just-symbols " VRU_FAULT_SHIM " 2>/dev/null");
    for (const char* library : {VRU_ACL_LIBRARY, VRU_ATTR_LIBRARY}) {
        const std::set<std::string> called =
            Symbols(std::string("nm -D -u --format=just-symbols ") + library + " 2>/dev/null");
        if (wrapped.empty() || called.empty())
            GTEST_SKIP() << "nm (binutils) is needed to list the symbols";
        int checked = 0;
        for (const std::string& versioned : called) {
            const std::string name = versioned.substr(0, versioned.find('@'));
            if (!IsDescriptorMetadataCall(name))
                continue;
            ++checked;
            EXPECT_TRUE(wrapped.contains(name)) << name << " of " << library << " is not wrapped";
        }
        EXPECT_GT(checked, 0) << library;
    }
}

INSTANTIATE_TEST_SUITE_P(Scenarios, WriteFaults, ::testing::ValuesIn(kScenarios),
                         [](const auto& row) { return std::string(row.param.name); });

} // namespace
