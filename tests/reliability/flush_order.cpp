#include "flush_order.h"

#include <fstream>
#include <set>

namespace flush_order {
namespace {

// Calls that change a file's bytes or size, which fsync and fdatasync make durable, and
// calls that change what else belongs to it, which only fsync does. (An ioctl may only read
// the attribute flags, and the trace does not tell which: it is left out.)
const std::set<std::string> kDataChanges = {"pwrite",    "write",     "copy_file_range",
                                            "ftruncate", "fallocate", "posix_fallocate"};
const std::set<std::string> kMetadataChanges = {"fchmod", "fchown", "fsetxattr", "fremovexattr"};
const std::set<std::string> kRenames = {"rename", "renameat", "renameat2"};

std::string Names(const std::set<std::string>& names) {
    std::string joined;
    for (const std::string& name : names)
        joined += (joined.empty() ? "" : ", ") + name;
    return joined;
}

} // namespace

std::vector<TracedCall> ReadTrace(const std::string& path) {
    std::vector<TracedCall> calls;
    std::ifstream lines(path);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t space = line.find(' ');
        calls.push_back(
            {line.substr(0, space), space == std::string::npos ? "" : line.substr(space + 1)});
    }
    return calls;
}

std::vector<std::string> Check(const std::vector<TracedCall>& calls, const std::string& folder) {
    std::vector<std::string> problems;
    std::set<std::string> unflushed; // files changed since their last flush
    std::set<std::string> metadata;  // of those, files whose metadata changed
    bool renamed = false;            // a rename since the folder's last flush
    for (const TracedCall& call : calls) {
        if (kDataChanges.contains(call.name) || kMetadataChanges.contains(call.name))
            unflushed.insert(call.argument);
        if (kMetadataChanges.contains(call.name))
            metadata.insert(call.argument);
        if (call.name == "fdatasync" && !metadata.contains(call.argument))
            unflushed.erase(call.argument);
        if (call.name == "fsync") {
            unflushed.erase(call.argument);
            metadata.erase(call.argument);
            renamed = renamed && call.argument != folder;
        }
        if (kRenames.contains(call.name)) {
            // Reported once: the trace does not tell which of them now has the new name.
            if (!unflushed.empty())
                problems.push_back("renamed to " + call.argument + " before a flush of " +
                                   Names(unflushed));
            unflushed.clear();
            metadata.clear();
            renamed = true;
        }
    }
    if (!unflushed.empty())
        problems.push_back("returned before a flush of " + Names(unflushed));
    if (renamed)
        problems.push_back("returned before a flush of the folder " + folder + " after the rename");
    return problems;
}

} // namespace flush_order
