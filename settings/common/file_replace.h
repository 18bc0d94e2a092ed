#pragma once

#include "settings/byte_change.h"
#include "settings/common/piece_scan.h"

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

// Safe read-modify-write of one file, in pieces: a file of any size costs a few pieces of
// memory, and holes of a sparse file are kept where the file system reports them. A crash, a kill
// or a full disk at any moment leaves the file wholly old or wholly new; concurrent editors (of
// this program) queue on a lock instead of losing each other's changes, for a few seconds at
// most: anyone who may read the file can take that lock and keep it. Failures throw
// std::system_error and leave the file as it was.
namespace file_replace {

// The change to make, found by searching the current file (nullptr when it does not exist
// yet): a search may stop as soon as it knows, and the bytes it need not change are then
// copied without ever being held whole. Where the file holds the wanted bytes already, the
// edit returns the empty change, and nothing is written.
using Edit = std::function<ByteChange(PieceSource* current)>;

// Whether `change` is the empty one: nothing removed, nothing inserted.
[[nodiscard]] inline bool ChangesNothing(const ByteChange& change) noexcept {
    return change.removed == 0 && change.inserted.empty();
}

// A write refused for what stands at the path rather than for a failed call; what() says
// why, in words that complete "Unable to write to <path>: ".
class Refused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Why a write to `path` would be refused for a symbolic link on its way (the named file's
// own link, a link in its folder's path or one a link leads to) that neither the caller
// (effective user) nor root owns, e.g. "the link is owned by another user", or that stands
// in a folder that anyone else may write ("the link is in a folder that other users can
// write"); nullopt where every link met may be followed, or there is none. Such a link is
// never followed, for a write or a read: its maker, or whoever gave it its name, could
// point it at any file of root's. Windows lets only administrators make symbolic links by
// default, so there every link is trusted.
std::optional<std::string> UntrustedLink(const std::string& path);

// Applies `edit` to the file at `path`. A symbolic link is followed and stays a link; a
// file with several hard links, or in a directory we may not write, is rewritten in place
// so that it keeps its identity; any other file is replaced through a synced temporary
// file beside it and a rename, which carries over all that belongs to the file (on Linux
// owner, group, mode, ACL, extended attributes and attribute flags; where some of it
// cannot be set on a new file, the file is rewritten in place instead). A file that no one
// may write (no write bit in its mode, immutable, append-only) is refused, even where the
// caller could override that. A missing file is created (its directory must exist).
// Unchanged bytes are not rewritten. A link that UntrustedLink refuses throws Refused,
// with nothing written anywhere, and so does, on Linux, a file with several hard links in a
// folder that others may write ("the file has other hard links and is in a folder that
// other users can write"), before anything of it is read; the file found is opened and replaced
// relative to its directory, held open, so that no link swapped in meanwhile is followed.
void EditFile(const std::string& path, const Edit& edit);

// What EditFile(path, edit) would do now, found by the very steps it takes (the same look at
// the path, the same open and lock, the same rules) short of writing: the change it would
// make, or the failure it would throw. Writes nothing and removes nothing.
ByteChange PlanEdit(const std::string& path, const Edit& edit);

// Removes what killed writers of the file at `path` left behind, as every EditFile does; for
// a caller that finds nothing to write. Never fails.
void RemoveAbandoned(const std::string& path) noexcept;

// A write refused by this program's own rule rather than by the system (a file no one may
// write, even where the caller could override that): Reason() says which, for the user.
class Refusal : public std::system_error {
public:
    Refusal(std::error_code code, std::string reason)
        : std::system_error(code, reason), reason_(std::move(reason)) {}
    const std::string& Reason() const noexcept { return reason_; }

private:
    std::string reason_;
};

// Why a write failed, in words for the user: a Refusal's reason, else the system's own
// ("Permission denied", "Read-only file system").
inline std::string ReasonOf(const std::system_error& error) {
    if (const auto* refusal = dynamic_cast<const Refusal*>(&error))
        return refusal->Reason();
    // Windows' texts end in a period and a line break, which the caller's sentence supplies.
    std::string reason = error.code().message();
    while (!reason.empty() && (reason.back() == '.' || reason.back() == '\n' ||
                               reason.back() == '\r' || reason.back() == ' '))
        reason.pop_back();
    return reason;
}

// Suffix of the temporary files beside the target; any that a killed writer left behind
// are removed by the next successful edit.
inline constexpr std::string_view kTempSuffix = ".vrutmp";

} // namespace file_replace
