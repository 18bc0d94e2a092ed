/*
 * Reads and changes the parts of a file's metadata that lie beyond its contents: mode, owner, ACL,
 * extended attributes and attribute flags. The readers turn them into plain text in a fixed order,
 * so that two states can be compared as strings. The functions that change something return an
 * empty string on success and otherwise a message with the reason. Attribute flags need root and a
 * file system that stores them, so one function looks for a directory where they work and, failing
 * that, mounts a small ext4 image in a private mount namespace. Its result is either a directory
 * ending in a slash or a text that starts with "skip:".
 */
#include "file_attributes.h"

#include <acl/libacl.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <memory>
#include <sched.h>
#include <set>
#include <sys/acl.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace file_attributes {
namespace {

std::string Hex(const std::string& bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (const char signedByte : bytes) {
        // Where char is signed, a byte such as 0xe9 would be negative and index outside the
        // digits. As unsigned it gives 14 and 9, hence "e9".
        const auto byte = static_cast<unsigned char>(signedByte);
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 15];
    }
    return hex;
}

// Asks for the size first, then for the names. The set sorts them, so the order in which the file
// system lists them does not matter. No attributes and a failed call both give an empty set.
std::set<std::string> AttributeNames(const std::string& path) {
    const ssize_t size = llistxattr(path.c_str(), nullptr, 0);
    if (size <= 0)
        return {};
    std::vector<char> names(static_cast<std::size_t>(size));
    const ssize_t got = llistxattr(path.c_str(), names.data(), names.size());
    std::set<std::string> result;
    // The names stand one after another, each ended by a zero byte. For "user.a" and "user.b" the
    // list has 14 bytes, and the steps go from 0 to 7 to 14, where the loop ends.
    for (std::size_t at = 0; got > 0 && at < static_cast<std::size_t>(got);
         at += std::strlen(names.data() + at) + 1)
        result.insert(names.data() + at);
    return result;
}

std::string AttributeValue(const std::string& path, const std::string& name) {
    const ssize_t size = lgetxattr(path.c_str(), name.c_str(), nullptr, 0);
    // The marker takes the place of the value, so ExtendedAttributes shows it in hex as well,
    // starting with 28756e.
    if (size < 0)
        return "(unreadable)";
    std::string value(static_cast<std::size_t>(size), '\0');
    const ssize_t got = lgetxattr(path.c_str(), name.c_str(), value.data(), value.size());
    return got < 0 ? "(unreadable)" : value.substr(0, static_cast<std::size_t>(got));
}

// Both the ACL and its text are allocated by libacl and must go back through acl_free. Numeric ids
// keep the text independent of the user database; mode 0640 alone gives "u::rw-,g::r--,o::---".
std::string AclText(const std::string& path) {
    const std::unique_ptr<void, int (*)(void*)> acl(acl_get_file(path.c_str(), ACL_TYPE_ACCESS),
                                                    acl_free);
    if (!acl)
        return "none";
    const std::unique_ptr<void, int (*)(void*)> text(
        acl_to_any_text(static_cast<acl_t>(acl.get()), nullptr, ',',
                        TEXT_ABBREVIATE | TEXT_NUMERIC_IDS),
        acl_free);
    return text ? static_cast<const char*>(text.get()) : "?";
}

bool KeepsFlags(const std::string& directory) {
    // The directory must end in a slash, or the probe would land beside it under a longer name.
    const std::string probe = directory + ".flag-probe";
    const int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0)
        close(fd);
    const bool keeps = ChangeFlags(probe, FS_APPEND_FL).empty();
    // An append-only file cannot be deleted, even by root, so the flag has to go before the
    // unlink.
    ChangeFlags(probe, 0, FS_APPEND_FL);
    unlink(probe.c_str());
    return keeps;
}

// 8 MB: ext4's smallest useful size with room to spare for a few settings files.
constexpr off_t kImageBytes = off_t{8} << 20;

std::string MountExt4Image(const std::string& scratch) {
    const std::string image = scratch + "ext4.img";
    const std::string mountPoint = scratch + "ext4";
    const int fd = open(image.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    const bool sized = fd >= 0 && ftruncate(fd, kImageBytes) == 0;
    if (fd >= 0)
        close(fd);
    if (!sized || mkdir(mountPoint.c_str(), 0755) != 0)
        return "skip: cannot make room for an ext4 image";
    // -F lets mkfs work on a regular file instead of a block device. The mount is tried only if
    // the file system was made.
    const std::string command = "mkfs.ext4 -q -F " + image + " >/dev/null 2>&1 && mount -o loop " +
                                image + " " + mountPoint + " >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0)
        return "skip: the file system here keeps no attribute flags, and no ext4 image could be "
               "made and mounted instead (needs mkfs.ext4, mount and a loop device)";
    // Not the file system's root, which holds lost+found.
    const std::string directory = mountPoint + "/settings/";
    mkdir(directory.c_str(), 0755);
    return directory;
}

} // namespace

std::string FlagCapableDirectory(const std::string& scratch) {
    if (geteuid() != 0)
        return "skip: only root may set the immutable and append-only flags";
    if (KeepsFlags(scratch))
        return scratch;
    // The new namespace starts with the mounts of the old one, and these may still be shared with
    // it. Making them all private keeps the ext4 mount from showing up in the rest of the system,
    // and it goes away when the last process in the namespace ends.
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr))
        return "skip: the file system here keeps no attribute flags, and no private mount "
               "namespace is allowed for an ext4 image";
    return MountExt4Image(scratch);
}

std::string ExtendedAttributes(const std::string& path) {
    std::string result;
    // Each entry starts with a space, so the result can follow a label directly: user.a with the
    // value "1" becomes " user.a=31".
    for (const std::string& name : AttributeNames(path))
        result += " " + name + "=" + Hex(AttributeValue(path, name));
    return result;
}

std::string Metadata(const std::string& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0)
        return "missing";
    char mode[16];
    // The mask drops the file type and keeps the permission, setuid, setgid and sticky bits:
    // 0100640 becomes "0640".
    std::snprintf(mode, sizeof mode, "%04o", status.st_mode & 07777);
    return std::string("mode ") + mode + " owner " + std::to_string(status.st_uid) + ":" +
           std::to_string(status.st_gid) + " acl " + AclText(path) + " xattrs" +
           ExtendedAttributes(path);
}

std::string SetAcl(const std::string& path, const std::string& text) {
    const std::unique_ptr<void, int (*)(void*)> acl(acl_from_text(text.c_str()), acl_free);
    if (!acl)
        return "bad ACL text " + text;
    if (acl_set_file(path.c_str(), ACL_TYPE_ACCESS, static_cast<acl_t>(acl.get())) != 0)
        return std::string("no ACLs here: ") + std::strerror(errno);
    return "";
}

std::string SetAttribute(const std::string& path, const std::string& name,
                         const std::string& value) {
    // Flags of 0 create the attribute or replace an existing one. The length is passed along, so a
    // value may hold zero bytes.
    if (lsetxattr(path.c_str(), name.c_str(), value.data(), value.size(), 0) != 0)
        return "cannot set " + name + ": " + std::strerror(errno);
    return "";
}

std::string ChangeFlags(const std::string& path, unsigned set, unsigned clear) {
    // Read-only, because an immutable file refuses to be opened for writing even by root.
    // O_NONBLOCK keeps a FIFO without a writer from blocking the open.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::string("cannot open: ") + std::strerror(errno);
    int flags = 0;
    std::string problem;
    if (ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0)
        problem = std::string("no attribute flags here: ") + std::strerror(errno);
    // The other flags are kept, and clear wins over set. With immutable (0x10) present, setting
    // append-only (0x20) and clearing 0x10 gives 0x20.
    flags = static_cast<int>((static_cast<unsigned>(flags) | set) & ~clear);
    if (problem.empty() && ioctl(fd, FS_IOC_SETFLAGS, &flags) != 0)
        problem = std::string("cannot set attribute flags: ") + std::strerror(errno);
    close(fd);
    return problem;
}

// Gives 0 when the file cannot be opened or its flags cannot be read, so 0 alone does not prove
// that a file without flags is there.
unsigned Flags(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    int flags = 0;
    if (fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0)
        flags = 0;
    if (fd >= 0)
        close(fd);
    return static_cast<unsigned>(flags);
}

} // namespace file_attributes
