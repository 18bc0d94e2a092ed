#include "settings/posix/file_metadata.h"

#include "settings/common/file_replace.h"
#include "settings/posix/temp_file.h"

#include <acl/libacl.h>
#include <attr/libattr.h>
#include <cerrno>
#include <linux/fs.h>
#include <memory>
#include <string>
#include <sys/acl.h>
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

// Whether an ACL entry lets someone but the caller and root write: a group (whose members
// are not ours to know) or another named user. The owner's entry follows the owner, and the
// mask only narrows the others.
bool GrantsOthersWrite(acl_entry_t entry) {
    acl_tag_t tag = ACL_UNDEFINED_TAG;
    acl_permset_t permissions = nullptr;
    if (acl_get_tag_type(entry, &tag) != 0 || acl_get_permset(entry, &permissions) != 0)
        return true;
    if (tag != ACL_USER && tag != ACL_GROUP && tag != ACL_GROUP_OBJ)
        return false;
    if (acl_get_perm(permissions, ACL_WRITE) == 0)
        return false;
    if (tag != ACL_USER)
        return true;
    const std::unique_ptr<void, int (*)(void*)> user(acl_get_qualifier(entry), acl_free);
    return !user || !TrustedUser(*static_cast<const uid_t*>(user.get()));
}

// Whether the folder's access ACL (its permission bits where it has none) grants write to
// anyone but the caller and root. Read through /proc, as an O_PATH descriptor takes no
// extended attribute calls.
bool AclGrantsOthersWrite(int folder) {
    const std::string path = "/proc/self/fd/" + std::to_string(folder);
    const std::unique_ptr<void, int (*)(void*)> acl(acl_get_file(path.c_str(), ACL_TYPE_ACCESS),
                                                    acl_free);
    if (!acl)
        return true;
    acl_entry_t entry = nullptr;
    for (int found = acl_get_entry(static_cast<acl_t>(acl.get()), ACL_FIRST_ENTRY, &entry);
         found == 1; found = acl_get_entry(static_cast<acl_t>(acl.get()), ACL_NEXT_ENTRY, &entry)) {
        if (GrantsOthersWrite(entry))
            return true;
    }
    return false;
}

} // namespace

bool TrustedUser(uid_t user) noexcept {
    return user == 0 || user == geteuid();
}

bool OthersMayWrite(int folder) noexcept {
    struct stat status {};
    return fstat(folder, &status) != 0 || OthersMayWrite(folder, status);
}

bool OthersMayWrite(int folder, const struct stat& status) noexcept {
    if (!TrustedUser(status.st_uid) || (status.st_mode & S_IWOTH) != 0)
        return true;
    // With an ACL the group bits are its mask, which bounds every entry but the owner's:
    // without a write bit there, no group and no named user may write.
    if ((status.st_mode & S_IWGRP) == 0)
        return false;
    try {
        return AclGrantsOthersWrite(folder);
    } catch (...) {
        return true; // no memory for the path: nothing can be told
    }
}

bool NamedByOthers(int folder, const struct stat& status) noexcept {
    return status.st_nlink > 1 && OthersMayWrite(folder);
}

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
