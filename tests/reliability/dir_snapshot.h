#pragma once

#include <map>
#include <string>

// Everything a directory tree holds, as one comparable value: for each entry below the
// root, its kind and what makes it what it is (a file's bytes, mode, owner and extended
// attributes, its ACL among them; a link's target). Two snapshots are equal exactly when
// nothing a user could see has changed.
namespace dir_snapshot {

using Snapshot = std::map<std::string, std::string>; // relative path -> description

Snapshot Take(const std::string& root);

// Names of entries in `snapshot` that are temporary files of a write.
std::map<std::string, std::string> TemporaryFiles(const Snapshot& snapshot);

// A readable summary of how two snapshots differ, for failure messages.
std::string Difference(const Snapshot& expected, const Snapshot& actual);

} // namespace dir_snapshot
