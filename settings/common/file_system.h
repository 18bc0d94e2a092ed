#pragma once

#include "settings/executable_path.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The few questions the discovery asks of the file system. Paths are bytes: nothing
// here assumes they are valid UTF-8.
namespace file_system {

// Everything up to and including the last '/', or "" where the path holds none.
[[nodiscard]] std::string DirectoryPart(std::string_view path);

// True for a regular file or a link to one; false for a directory, a missing path or an
// error. A plain status call: no wildcard has any meaning, and the file's times do not matter.
// A link that may not be followed (another user's, see file_replace::UntrustedLink) is
// taken for a file without a look at what it leads to: the file is found, reads as
// nothing, and a write to it is refused with the reason.
[[nodiscard]] bool FileExists(const std::string& path);

// The path of the file named like `path` as it stands on disk: `path` itself where it
// exists, otherwise the one entry of its directory whose name differs only in ASCII letter
// case (the first in byte order where several do). Files copied from Windows often carry
// another case than the name we look for.
[[nodiscard]] std::optional<std::string> FindFileIgnoringCase(const std::string& path);

// How many names (hard links) the file at `path` has where it lies on overlayfs, as in a
// container. Overlayfs gives a file of a lower layer a copy of its own in the upper layer
// when it is first written, under the name written only: its other names keep the old
// bytes, and the file then has fewer names than before. 0 on any other file system, where
// the file cannot be looked at, behind a link that may not be followed, and on Windows.
[[nodiscard]] std::uint64_t OverlayLinkCount(const std::string& path);

} // namespace file_system
