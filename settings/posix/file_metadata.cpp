#include "settings/posix/file_metadata.h"

#include "settings/common/file_replace.h"
#include "settings/posix/temp_file.h"

#include <acl/libacl.h>
#include <attr/libattr.h>
#include <cerrno>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace file_metadata {
namespace {

// Attribute flags that a user sets (chattr) and that a new file need not get from its
// directory: a replacement without them would drop them unnoticed.
constexpr unsigned kCarriedFlags =
    FS_SECRM_FL | FS_UNRM_FL | FS_COMPR_FL | FS_SYNC_FL | FS_NODUMP_FL | FS_NOATIME_FL |
    FS_NOCOMP_FL | FS_JOURNAL_DATA_FL | FS_NOTAIL_FL | FS_NOCOW_FL | FS_PROJINHERIT_FL | FS_DAX_FL;

// The file's attribute flags; none where its file system keeps none.
unsigned Flags(int fd) {
    int flags = 0;
    if (ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0)
        return static_cast<unsigned>(flags);
    if (errno == ENOTTY || errno == EOPNOTSUPP || errno == EINVAL || errno == ENOSYS)
        return 0;
    temp_file::Fail("read attribute flags");
}

// Our own user may keep the owner and may set a group we belong to; only root may give
// the file away. Before anything else: a change of owner clears set-id bits and
// capabilities.
bool CarryOwner(int copy, const struct stat& status) {
    struct stat own {};
    if (fstat(copy, &own) != 0)
        return false;
    if (own.st_uid == status.st_uid && own.st_gid == status.st_gid)
        return true;
    return fchown(copy, status.st_uid, status.st_gid) == 0;
}

// The access ACL, or just the permission bits where there is none. Set whole in one step,
// so that the copy never holds the ACL's mask as its group's bits (a mode of 0640 with an
// ACL granting a named user write reads back as 0660 without it).
bool CarryPermissions(const std::string& originalPath, int original, const struct stat& status,
                      const std::string& copyPath, int copy) {
    if (perm_copy_fd(originalPath.c_str(), original, copyPath.c_str(), copy, nullptr) != 0)
        return false;
    // An ACL holds no set-id or sticky bits; a chmod with the original's bits leaves the
    // ACL's mask as it is, since the group bits are that mask.
    return (status.st_mode & 07000) == 0 || fchmod(copy, status.st_mode & 07777) == 0;
}

} // namespace

void RequireWritable(int fd, const struct stat& status) {
    if ((status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        throw file_replace::Refusal(std::error_code(EACCES, std::generic_category()),
                                    "the file is read-only, with write permission for no one");
    if ((Flags(fd) & (FS_IMMUTABLE_FL | FS_APPEND_FL)) != 0)
        throw file_replace::Refusal(std::error_code(EPERM, std::generic_category()),
                                    "the file is immutable or append-only");
}

bool CarryOver(const std::string& originalPath, int original, const struct stat& status,
               const std::string& copyPath, int copy) {
    if ((Flags(original) & kCarriedFlags) != (Flags(copy) & kCarriedFlags))
        return false;
    // Every extended attribute but the ACLs, which the permissions step copies; those
    // that /etc/xattr.conf marks as the file system's own are left to it.
    return CarryOwner(copy, status) &&
           CarryPermissions(originalPath, original, status, copyPath, copy) &&
           attr_copy_fd(originalPath.c_str(), original, copyPath.c_str(), copy, nullptr, nullptr) ==
               0;
}

} // namespace file_metadata
