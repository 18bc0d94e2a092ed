#pragma once

#include "settings/posix/unique_fd.h"

#include <optional>
#include <string>
#include <sys/stat.h>

// Finding the file that a path names one step at a time, each step taken from a directory
// held open, and judging every symbolic link met on the way by its owner and its folder.
// Root runs this program in folders that other users may write, and a link there is
// whatever its maker wants it to be: followed by root, it would steer root's read or write
// to any file. So a link is followed only where the caller (its effective user) or root owns
// it, as only they could have put a trusted file there themselves, and where no one else may
// write the folder that holds it: there anyone could have renamed a link of root's, made for
// another purpose, to the name we walk (or given it that name as a hard link, where the
// system allows that). Links are read with the kernel's
// descriptor of the link itself, so the link judged is the link followed; the last name is
// then opened without following (O_NOFOLLOW) in the directory held, so a link swapped in
// after the walk is never followed either.
namespace path_walk {

// The directory that holds a file, held open (an O_PATH descriptor, enough for the *at
// calls), and the file's name in it.
struct Place {
    UniqueFd directory;
    std::string name;
};

// Where a walk ended: a place, a link it may not follow, or a failed step.
struct Walk {
    // Set where every step succeeded; the name then is no link, though it may be missing.
    std::optional<Place> place;
    // Set where a link on the way may not be followed: why, to complete "Unable to write
    // to <path>: ", e.g. "the link is owned by another user" or "the link <link> is in a
    // folder that other users can write".
    std::optional<std::string> untrusted;
    // Set (an errno value) where a step failed: a missing folder, a loop of links, no
    // right to search a folder, a link that leads nowhere.
    int error = 0;
};

// Walks `path` (relative paths from the current directory) to the place of the file it
// names, following the links that may be followed.
Walk WalkTo(const std::string& path);

// `path` opened with `flags` in one call where no symbolic link at all stands on it (openat2
// with RESOLVE_NO_SYMLINKS), as most paths are; an invalid descriptor where one does, or
// where the call fails for any reason (a kernel before 5.6 lacks it): then walk the path.
UniqueFd OpenWithoutLinks(const std::string& path, int flags);

// Why the symbolic link `link` (its lstat), held in the folder `folder` (`folderStatus`, its
// fstat), may not be followed by this process, in words that follow "the link": its owner,
// then its folder; nullptr where it may.
const char* Distrust(int folder, const struct stat& folderStatus, const struct stat& link) noexcept;

} // namespace path_walk
