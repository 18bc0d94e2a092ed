#include "settings/common/file_replace.h"

#include "settings/common/in_place.h"
#include "settings/windows/file_handle.h"
#include "settings/windows/file_io.h"
#include "settings/windows/folder_writer_mutex.h"
#include "settings/windows/temp_file.h"
#include "settings/windows/unique_handle.h"
#include "settings/windows/wide_text.h"
#include "settings/windows/win_error.h"

// A write on Windows, and what it does and does not promise:
// - The new content goes to a temporary file beside the target, copied from the old file a
//   piece at a time around the one change, so that a file of any size costs a few pieces of
//   memory (holes of a sparse file are written out as zeros there), is flushed to the disk
//   (FlushFileBuffers), and takes the target's place through ReplaceFileW, which keeps the
//   file's ACL, attributes, alternate streams and creation time. On NTFS that last step
//   is one logged rename: readers see the old file or the new one, never a mixture, and a
//   crash leaves one of the two. Microsoft does not document ReplaceFileW as atomic,
//   though, and a network share gives whatever its server gives.
// - A new file is written the same way and renamed into place with MoveFileExW
//   (MOVEFILE_WRITE_THROUGH), which returns once the rename is on the disk.
// - A symbolic link is followed, every one trusted (see UntrustedLink): the file it leads
//   to is replaced in its own folder, named from the handle opened and locked, and the
//   link stays. A file we may not replace by another (one with several hard links, one in
//   a folder where we may create no file) is rewritten in place instead, as on Linux: that
//   keeps what links to it, but a crash midway can leave it half written.
// - Writers on one machine take turns (a mutex for the folder), and writers anywhere queue
//   on a lock of the file itself; Windows' locks are mandatory, so that lock lies past the
//   file's end, where it stops no reader. A lock that stays held (a reader may take it) is
//   waited for as long as a file held open, then the write gives up.
// - A read-only file is refused here, untouched, whatever the rename calls would allow.
// - A file another program holds open without sharing (a running Veltrane) is tried again
//   for a moment and then refused, untouched; no byte of it is written meanwhile.
namespace file_replace {
namespace {

using win_error::Fail;

// Editors of the same file queue on this many replacements at most before giving up.
constexpr int kMaxAttempts = 1000;

// The writers' lock: one byte far past the end of any settings file. Windows locks are
// mandatory, so a lock over the file's bytes would keep every reader, Veltrane included,
// out while a write is under way; a byte beyond the end keeps out only our writers.
constexpr DWORD kLockOffsetHigh = 0x7FFFFFFF;
constexpr DWORD kLockOffsetLow = 0xFFFFFFFE;

struct LockedFile {
    UniqueHandle file;
    BY_HANDLE_FILE_INFORMATION info{};
};

// The existing target opened to read and write, tried again while another program holds
// it without sharing; an invalid handle, with the error in GetLastError(), otherwise.
UniqueHandle OpenForEdit(const std::wstring& target) {
    for (int attempt = 1;; ++attempt) {
        UniqueHandle file(CreateFileW(target.c_str(), GENERIC_READ | GENERIC_WRITE,
                                      file_handle::kShareAll, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
        const DWORD error = GetLastError();
        if (file || !win_error::IsBusy(error) || attempt == win_error::kBusyAttempts)
            return file;
        Sleep(win_error::kBusyPauseMilliseconds);
    }
}

bool SameFile(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
    return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
           a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
}

// Whether `target` still names the file described by `info`.
bool StillNames(const std::wstring& target, const BY_HANDLE_FILE_INFORMATION& info) {
    const UniqueHandle now(
        CreateFileW(target.c_str(), 0, file_handle::kShareAll, nullptr, OPEN_EXISTING, 0, nullptr));
    BY_HANDLE_FILE_INFORMATION nowInfo{};
    return now && GetFileInformationByHandle(now.Get(), &nowInfo) && SameFile(info, nowInfo);
}

// Anyone who may read the file can take that lock too, and keep it: it is waited for as long
// as a file another program holds open, then the write gives up.
void LockWriters(HANDLE file) {
    for (int attempt = 1;; ++attempt) {
        OVERLAPPED at{};
        at.Offset = kLockOffsetLow;
        at.OffsetHigh = kLockOffsetHigh;
        if (LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at))
            return;
        const DWORD error = GetLastError();
        if (!win_error::IsBusy(error) || attempt == win_error::kBusyAttempts)
            Fail("lock", error);
        Sleep(win_error::kBusyPauseMilliseconds);
    }
}

// The target opened and locked, or nothing where it does not exist. After the lock is
// taken the path must still name the locked file: the editor that held the lock before us
// may have replaced it, and then we start again on the new file.
std::optional<LockedFile> OpenLocked(const std::wstring& target) {
    for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
        LockedFile locked{OpenForEdit(target)};
        if (!locked.file) {
            const DWORD error = GetLastError();
            if (error == ERROR_FILE_NOT_FOUND)
                return std::nullopt;
            Fail("open", error);
        }
        if (!file_handle::IsRegularFile(locked.file.Get()))
            Fail("not a regular file", ERROR_INVALID_FUNCTION);
        LockWriters(locked.file.Get());
        if (!GetFileInformationByHandle(locked.file.Get(), &locked.info))
            Fail("identify");
        if (StillNames(target, locked.info))
            return locked;
    }
    Fail("file keeps being replaced", ERROR_RETRY);
}

// The path of the open file itself, every link on the way resolved, so that a replacement
// puts the new file where the old one is and a symbolic link to it stays; nullopt where the
// system cannot name the file. The name comes from the handle, not from the path we were
// given: what we opened and locked is what gets replaced.
std::optional<std::wstring> FinalPath(HANDLE file) {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetFinalPathNameByHandleW(file, path.data(), static_cast<DWORD>(path.size()),
                                      FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0)
            return std::nullopt;
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(length); // the size needed, terminator included
    }
}

// Reserves the room a longer content needs without moving the file's end, so that a full
// disk is found before any byte changes; where the file system cannot, the write finds it.
void ReserveRoom(HANDLE file, std::size_t size) {
    FILE_ALLOCATION_INFO room{};
    room.AllocationSize.QuadPart = static_cast<LONGLONG>(size);
    if (!SetFileInformationByHandle(file, FileAllocationInfo, &room, sizeof room) &&
        GetLastError() == ERROR_DISK_FULL)
        Fail("reserve space");
}

// The locked file as an edit searches it.
class LockedSource final : public PieceSource {
public:
    explicit LockedSource(HANDLE file) : file_(file) {}
    void Scan(PieceScan& scan) override {
        if (!file_io::ScanFile(file_, scan))
            Fail("read");
    }
    std::size_t ReadAt(char* buffer, std::size_t size, std::uint64_t offset) override {
        return file_io::ReadAt(file_, buffer, size, offset);
    }

private:
    HANDLE file_;
};

// The locked file as a rewrite in place changes it.
class InPlaceFile final : public in_place::File {
public:
    explicit InPlaceFile(HANDLE file) : file_(file) {}
    std::size_t Read(char* buffer, std::size_t size, std::uint64_t offset) override {
        return file_io::ReadAt(file_, buffer, size, offset);
    }
    void Write(std::initializer_list<std::string_view> parts, std::uint64_t offset) override {
        file_io::WriteAt(file_, parts, offset);
    }
    void Reserve(std::uint64_t, std::uint64_t to) override { ReserveRoom(file_, to); }
    void SetSize(std::uint64_t size) override {
        if (!file_io::SetSize(file_, size))
            Fail("truncate");
    }
    void Sync() override {
        if (!FlushFileBuffers(file_))
            Fail("flush");
    }

private:
    HANDLE file_;
};

std::uint64_t SizeOf(HANDLE file) {
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file, &size))
        Fail("size");
    return static_cast<std::uint64_t>(size.QuadPart);
}

// Replaces the target by a flushed temporary copy, made of the bytes before the change and
// after it, copied a piece at a time, and the change; false where its folder takes no new
// file (then the caller rewrites in place).
bool ReplaceThroughTemp(const std::wstring& target, HANDLE file, std::uint64_t size,
                        const ByteChange& change) {
    std::optional<temp_file::TempFile> temp = temp_file::CreateBeside(target);
    if (!temp)
        return false;
    file_io::Copy(file, temp->Handle(), 0, change.offset, 0);
    file_io::WriteAt(temp->Handle(), {change.inserted}, change.offset);
    file_io::Copy(file, temp->Handle(), change.offset + change.removed, size,
                  change.offset + change.inserted.size());
    temp->ReplaceExisting(target);
    return true;
}

// A plan takes every step of a write but the writing.
enum class Mode { Write, Plan };

ByteChange EditExisting(const std::wstring& target, const LockedFile& locked, const Edit& edit,
                        Mode mode) {
    // Swept first, while no other writer can be between its temporary file and the
    // replacement; so any successful write leaves no debris, even one that changes nothing.
    if (mode == Mode::Write)
        temp_file::RemoveAbandoned(target);
    if (locked.info.dwFileAttributes & FILE_ATTRIBUTE_READONLY)
        throw Refusal(std::error_code(ERROR_ACCESS_DENIED, std::system_category()),
                      "the file is read-only");
    HANDLE file = locked.file.Get();
    LockedSource source(file);
    ByteChange change = edit(&source);
    if (mode == Mode::Plan || ChangesNothing(change))
        return change;
    // A file the system cannot name is rewritten through the handle: a replacement by the
    // path we were given could land elsewhere, or put a file in a link's place.
    const std::optional<std::wstring> finalPath = FinalPath(file);
    const std::uint64_t size = SizeOf(file);
    if (locked.info.nNumberOfLinks > 1 || !finalPath ||
        !ReplaceThroughTemp(*finalPath, file, size, change)) {
        InPlaceFile inPlace(file);
        in_place::Rewrite(inPlace, size, change);
    }
    return change;
}

// Creates the missing target; false where another editor created it first. No file that
// appeared meanwhile is ever overwritten: the caller then edits it instead.
bool CreateNew(const std::wstring& target, std::string_view wanted) {
    std::optional<temp_file::TempFile> temp = temp_file::CreateBeside(target);
    if (!temp)
        Fail("create", ERROR_ACCESS_DENIED);
    temp->Write({wanted});
    return temp->BecomeNew(target);
}

// What CreateNew needs first: a folder that takes a new file from us. Found by creating a
// temporary file there, which goes again at once.
void RequireCreatable(const std::wstring& target) {
    if (!temp_file::CreateBeside(target))
        Fail("create", ERROR_ACCESS_DENIED);
}

ByteChange Run(const std::string& path, const Edit& edit, Mode mode) {
    const std::optional<std::wstring> target = wide_text::SystemPath(path);
    if (!target)
        Fail("convert path", ERROR_NO_UNICODE_TRANSLATION);
    const FolderWriterMutex writers(path);
    for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
        if (const std::optional<LockedFile> locked = OpenLocked(*target))
            return EditExisting(*target, *locked, edit, mode);
        ByteChange change = edit(nullptr);
        if (mode == Mode::Plan) {
            RequireCreatable(*target);
            return change;
        }
        if (CreateNew(*target, change.AppliedTo({})))
            return change;
    }
    Fail("file keeps appearing and vanishing", ERROR_RETRY);
}

} // namespace

// Windows lets only administrators make symbolic links (unless Developer Mode gives the
// right to every user), and an administrator's link is trusted as root's is on Linux; so
// every link here is followed. The file is opened through the links once, and the
// replacement then names the file that handle holds (FinalPath), so it is the file opened
// and locked that is replaced; a link changed after the open does not move the write.
std::optional<std::string> UntrustedLink(const std::string&) {
    return std::nullopt;
}

void EditFile(const std::string& path, const Edit& edit) {
    Run(path, edit, Mode::Write);
}

ByteChange PlanEdit(const std::string& path, const Edit& edit) {
    return Run(path, edit, Mode::Plan);
}

void RemoveAbandoned(const std::string& path) noexcept {
    try {
        const std::optional<std::wstring> target = wide_text::SystemPath(path);
        if (!target)
            return;
        // Under the folder's writer mutex, so that no writer of this machine is between
        // closing its temporary file and the replacement.
        const FolderWriterMutex writers(path);
        temp_file::RemoveAbandoned(*target);
    } catch (...) {
        // Tidying is never worth a failure.
    }
}

} // namespace file_replace
