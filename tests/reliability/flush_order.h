#pragma once

#include <string>
#include <vector>

// Whether a write made its flushes where durability needs them, judged from the trace of
// its own calls that the fault library writes (see fault_shim.h). A power cut keeps only
// what was flushed, and whether a file system happens to save a writer that skipped a
// flush depends on its heuristics; the order of the writer's calls does not.
namespace flush_order {

struct TracedCall {
    std::string name;     // "pwrite", "fsync", "renameat", ...
    std::string argument; // the last part of the path or descriptor's path
};

// The calls of a trace file, in the order they were made.
std::vector<TracedCall> ReadTrace(const std::string& path);

// What the calls did wrong, one sentence each; empty where every change to a file (its
// bytes, size, owner, mode, attributes) was flushed before a rename put a file at a name
// and before the write returned, and every rename into the file's folder was made durable
// by a flush of the folder before the write returned. `folder` is the last part of the
// written file's folder's path.
std::vector<std::string> Check(const std::vector<TracedCall>& calls, const std::string& folder);

} // namespace flush_order
