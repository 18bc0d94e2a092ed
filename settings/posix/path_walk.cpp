#include "settings/posix/path_walk.h"

#include "settings/posix/file_metadata.h"

#include <cerrno>
#include <deque>
#include <fcntl.h>
#include <linux/openat2.h>
#include <string_view>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace path_walk {
namespace {

// As the kernel: a walk that follows more links than this is taken for a loop.
constexpr int kMaxLinks = 40;

// Puts the parts of `path` between slashes before those still to walk; "" and "." name
// the directory already reached and are dropped.
void PutFirst(std::deque<std::string>& parts, std::string_view path) {
    std::deque<std::string> added;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        if (!part.empty() && part != ".")
            added.emplace_back(part);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    parts.insert(parts.begin(), added.begin(), added.end());
}

UniqueFd OpenDirectory(int from, const char* name) {
    return UniqueFd(openat(from, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

// What a link holds, read through the descriptor of the link itself.
std::optional<std::string> LinkTarget(int link, const struct stat& status) {
    std::string target(static_cast<std::size_t>(status.st_size > 0 ? status.st_size : 255) + 1,
                       '\0');
    for (;;) {
        const ssize_t length = readlinkat(link, "", target.data(), target.size());
        if (length < 0)
            return std::nullopt;
        if (static_cast<std::size_t>(length) < target.size()) {
            target.resize(static_cast<std::size_t>(length));
            return target;
        }
        target.resize(target.size() * 2); // the link grew since it was looked at
    }
}

// One walk under way: the directory reached, the parts still to walk and what the links
// met so far tell.
class Walker {
public:
    explicit Walker(const std::string& path) : named_(path) { PutFirst(parts_, path); }

    Walk Run() {
        if (named_.empty())
            return Failed(ENOENT);
        if (named_.back() == '/') // a folder's path
            return Failed(EISDIR);
        if (!StartInFolderWithoutLinks() && !StartAt(named_.front() == '/'))
            return Failed(errno);
        return Continue();
    }

private:
    Walk Continue() {
        while (!parts_.empty()) {
            std::string name = std::move(parts_.front());
            parts_.pop_front();
            if (parts_.empty())
                return Last(std::move(name));
            if (!Enter(name))
                return std::move(done_);
        }
        // Every part was "." or a link led to a directory: no file is named.
        return Failed(EISDIR);
    }

    // Opens the named file's folder in one call where no link stands on its path, as on
    // most: only the last name is left to walk then.
    bool StartInFolderWithoutLinks() {
        const std::size_t slash = named_.rfind('/');
        if (slash == std::string::npos)
            return false;
        const std::string folder = named_.substr(0, slash + 1);
        UniqueFd opened = OpenWithoutLinks(folder, O_PATH | O_DIRECTORY);
        if (!opened)
            return false;
        directory_ = std::move(opened);
        shown_ = folder;
        parts_.clear();
        PutFirst(parts_, std::string_view(named_).substr(slash + 1));
        return true;
    }

    bool StartAt(bool root) {
        directory_ = OpenDirectory(AT_FDCWD, root ? "/" : ".");
        // (Not `shown_ = root ? "/" : ""`: GCC 12 at -O3 with fortified copies warns of an
        // overlap that cannot happen, and warnings are errors.)
        shown_.assign(root ? 1U : 0U, '/');
        return static_cast<bool>(directory_);
    }

    Walk Failed(int error) {
        Walk walk;
        walk.error = error;
        return walk;
    }

    // Steps into the directory `name`, or follows the link `name`; false (with done_
    // set) where the walk ends here.
    bool Enter(const std::string& name) {
        // Most parts are plain directories: one call finds and opens those.
        if (UniqueFd entered = OpenDirectory(directory_.Get(), name.c_str())) {
            directory_ = std::move(entered);
            shown_ += name + '/';
            return true;
        }
        if (errno != ENOTDIR && errno != ELOOP) { // a link answers one or the other
            done_ = Failed(errno);
            return false;
        }
        return FollowLink(name, false);
    }

    // The last part: the file's own name, or a link whose target's parts come next.
    Walk Last(std::string name) {
        if (name == "..")
            return Failed(EISDIR);
        struct stat status {};
        if (fstatat(directory_.Get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
            // A link that leads nowhere is refused rather than given a file: root would
            // create it wherever the link's maker pointed it.
            if (errno != ENOENT || lastWasLink_)
                return Failed(errno);
            status.st_mode = 0;
        }
        if (!S_ISLNK(status.st_mode)) {
            Walk walk;
            walk.place = Place{std::move(directory_), std::move(name)};
            return walk;
        }
        if (!FollowLink(name, true))
            return std::move(done_);
        return Continue();
    }

    // Follows the link `name` in the directory reached, where its owner may be trusted:
    // its target's parts go before those still to walk. False, with done_ set, otherwise.
    bool FollowLink(const std::string& name, bool last) {
        const UniqueFd link(
            openat(directory_.Get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        // The folder's status is asked here, so that a failure to tell is reported as the
        // failure it is rather than as a folder open to others.
        struct stat status {};
        struct stat folder {};
        if (!link || fstat(link.Get(), &status) != 0 || fstat(directory_.Get(), &folder) != 0) {
            done_ = Failed(errno);
            return false;
        }
        if (!S_ISLNK(status.st_mode)) { // no directory, or a link no more
            done_ = Failed(ENOTDIR);
            return false;
        }
        if (const char* distrust = Distrust(directory_.Get(), folder, status)) {
            done_.untrusted = last && links_ == 0 && parts_.empty()
                                  ? std::string("the link ") + distrust
                                  : "the link " + shown_ + name + " " + distrust;
            return false;
        }
        const std::optional<std::string> target = LinkTarget(link.Get(), status);
        if (!target || target->empty() || ++links_ > kMaxLinks) {
            done_ = Failed(!target ? errno : target->empty() ? ENOENT : ELOOP);
            return false;
        }
        if (target->front() == '/' && !StartAt(true)) {
            done_ = Failed(errno);
            return false;
        }
        lastWasLink_ = lastWasLink_ || last;
        PutFirst(parts_, *target);
        return true;
    }

    const std::string& named_;
    std::deque<std::string> parts_;
    UniqueFd directory_;
    std::string shown_; // the directory reached, as a path for messages
    int links_ = 0;
    bool lastWasLink_ = false; // the parts left come from the target of the named file's link
    Walk done_;
};

} // namespace

Walk WalkTo(const std::string& path) {
    return Walker(path).Run();
}

UniqueFd OpenWithoutLinks(const std::string& path, int flags) {
    open_how how{};
    how.flags = static_cast<__u64>(flags | O_CLOEXEC);
    how.resolve = RESOLVE_NO_SYMLINKS;
    return UniqueFd(
        static_cast<int>(syscall(SYS_openat2, AT_FDCWD, path.c_str(), &how, sizeof how)));
}

const char* Distrust(int folder, const struct stat& folderStatus,
                     const struct stat& link) noexcept {
    if (!file_metadata::TrustedUser(link.st_uid))
        return "is owned by another user";
    if (file_metadata::OthersMayWrite(folder, folderStatus))
        return "is in a folder that other users can write";
    return nullptr;
}

} // namespace path_walk
