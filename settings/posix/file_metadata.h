#pragma once

#include <string>
#include <sys/stat.h>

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

} // namespace file_metadata
