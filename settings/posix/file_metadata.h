#pragma once

#include <string>
#include <sys/stat.h>
#include <sys/types.h>

// What belongs to a settings file beyond its bytes, which a write must honour and keep.
namespace file_metadata {

// Throws std::system_error where no one may write the file: a mode without any write bit
// (read-only for every user, root included, as the read-only attribute is on Windows), or
// the immutable or append-only attribute.
void RequireWritable(int fd, const struct stat& status);

// Gives the new file `copy` everything of `original` beyond its bytes: owner and group,
// permission bits and access ACL, every extended attribute we can see and the attribute
// flags. False where some of it cannot be set on the copy, which must then not replace the
// original. The copy, created private, is never more open than the original meanwhile.
bool CarryOver(const std::string& originalPath, int original, const struct stat& status,
               const std::string& copyPath, int copy);

// Whether a user is one this process may trust with what it reads and writes: the caller
// (its effective user) or root.
bool TrustedUser(uid_t user) noexcept;

// Whether anyone but the caller and root may change the entries of the folder held by
// `folder` (any descriptor, O_PATH included): another owner, who may change its mode at will,
// a group or other write bit, or an ACL entry that grants another user or a group write.
// True where that cannot be told: a name there may then have been put by anyone.
bool OthersMayWrite(int folder) noexcept;

// The same, for a folder whose fstat the caller has already made.
bool OthersMayWrite(int folder, const struct stat& status) noexcept;

// Whether the file `status` (its fstat), found by a name in the folder held by `folder`,
// has another name too while that folder is open to others (OthersMayWrite). Where the
// system lets users link files they do not own (fs.protected_hardlinks off), such a name may
// have been given to a file of root's by someone who may not read or write it; neither a
// read nor a write goes through it.
bool NamedByOthers(int folder, const struct stat& status) noexcept;

} // namespace file_metadata
