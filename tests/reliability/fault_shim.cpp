// A library preloaded into the writer that makes one chosen system call of the write fail
// (or kills the process just before it), so that every step of a file replacement can be
// shown to fail safely. It wraps the libc functions the settings library calls through the
// dynamic linker; calls that libc makes internally are out of its reach, and need not be
// in it: they are not steps of ours.
#include "fault_shim.h"

#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/vfs.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

// The wrappers below use fewer distinct kinds than this, since the 64-bit variants share a kind
// with the plain ones, so the table does not fill. Anyone adding kinds has to keep it that way.
constexpr int kMaxKinds = 64;
// Room for a call name and its terminating zero. Copies stop at 31 characters and leave the last
// byte alone, which is zero in static storage. The longest kinds used here, such as
// copy_file_range, have 15 characters.
constexpr int kMaxName = 32;

struct Counter {
    char name[kMaxName];
    long count;
};

// The one call to interfere with, picked by name and number together: with call "rename" and nth
// 2, the first rename goes through and the second is hit. With nth 0 no counted call matches,
// because counting starts at 1, and the shim only traces.
struct Plan {
    char call[kMaxName] = {};
    long nth = 0;
    int error = EIO;
    bool kill = false;
    bool skip = false;
};

// Plain process-wide state without a lock. A number names the same call on each run only if the
// intercepted calls come one at a time and in the same order.
Plan plan;
bool armed = false;
// Set when the chosen call is reached and not cleared again, even by disarming. It tells a run
// that survived the failure from one that made fewer than nth calls of that name.
bool injected = false;
int traceFd = -1;
Counter counters[kMaxKinds];
int kindCount = 0;

// Gives the first call of a kind 1, the next 2, and so on. Each kind has its own count, so a write
// between two renames does not shift the numbering of the renames. A full table gives 0, which
// matches no nth counted from 1.
long NextCallNumber(const char* kind) {
    for (int i = 0; i < kindCount; ++i) {
        if (std::strcmp(counters[i].name, kind) == 0)
            return ++counters[i].count;
    }
    if (kindCount == kMaxKinds)
        return 0;
    Counter& added = counters[kindCount++];
    std::strncpy(added.name, kind, kMaxName - 1);
    added.count = 1;
    return 1;
}

// Raw system calls only: the trace must not run through the functions we wrap.
void Trace(const char* kind, const char* detail) {
    if (traceFd < 0)
        return;
    // The trace line is built on the stack and sent in one write, so it is in the file before the
    // call goes on, or before the process is killed.
    char line[512];
    const char* base = std::strrchr(detail, '/');
    // A path that ends in a slash has no last part to show, so it is traced whole: "/a/b" gives
    // "b", but "/a/b/" stays "/a/b/".
    if (base && base[1] == '\0')
        base = nullptr;
    // snprintf returns the length the full line would have had, not what it stored. For a line of
    // 600 characters the write below must therefore be held to the 511 that are in the buffer.
    const int length = snprintf(line, sizeof line, "%s %s\n", kind, base ? base + 1 : detail);
    if (length > 0)
        syscall(SYS_write, traceFd, line,
                static_cast<std::size_t>(length) < sizeof line ? static_cast<std::size_t>(length)
                                                               : sizeof line - 1);
}

// Finds the path behind a descriptor through its link in /proc, so that calls on descriptors can
// be traced by file name too.
void DescribeFd(int fd, char* out, std::size_t size) {
    char link[64];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    // readlink adds no terminating zero, so one byte is held back for it. On failure it returns
    // -1, and the description becomes an empty string.
    const long got = syscall(SYS_readlink, link, out, size - 1);
    out[got > 0 ? got : 0] = '\0';
}

// True where this call is the one to fail; errno is then set. Kills instead where asked.
bool Intercept(const char* kind, const char* detail) {
    if (!armed)
        return false;
    // Counted before the plan is compared, so calls that pass through also advance the number. The
    // trace and the plan thus rest on the same order of calls.
    const long number = NextCallNumber(kind);
    const bool chosen = number == plan.nth && std::strcmp(kind, plan.call) == 0;
    // The trace shows what reached the kernel: a skipped call did not.
    if (!(chosen && plan.skip))
        Trace(kind, detail);
    if (!chosen)
        return false;
    // From here on the call has been chosen, and the wrappers do not pass it to the kernel; close
    // is the exception.
    injected = true;
    // SIGKILL cannot be caught, so no destructor, exit handler or buffer flush runs. The process
    // stops with the files as the previous calls left them, and the trace already names the call
    // it stopped at.
    if (plan.kill)
        syscall(SYS_kill, getpid(), SIGKILL);
    // Set last, because the write of the trace line could have changed errno on its way.
    errno = plan.error;
    return true;
}

bool InterceptFd(const char* kind, int fd) {
    // Checked here as well as in Intercept, to spare each unarmed call the lookup in /proc.
    if (!armed)
        return false;
    char path[256];
    DescribeFd(fd, path, sizeof path);
    return Intercept(kind, path);
}

// Finds the next definition of the name after this library in the search order, which is the libc
// function that the wrapper hides. Each wrapper keeps the result in a static, so the lookup runs
// once, and does it before Intercept, so that it cannot disturb the errno set there.
template <class Function> Function Real(const char* name) {
    Function function = nullptr;
    void* symbol = dlsym(RTLD_NEXT, name);
    // dlsym returns an object pointer. Copying its bytes gives a function pointer without a cast
    // between the two kinds.
    std::memcpy(static_cast<void*>(&function), &symbol, sizeof function);
    // Without the real function a wrapper could neither pass the call on nor report honestly, so
    // the test stops at once.
    if (!function)
        std::abort();
    return function;
}

void ReadPlan() {
    const char* call = std::getenv(fault_shim::kCallVariable);
    const char* nth = std::getenv(fault_shim::kNthVariable);
    const char* error = std::getenv(fault_shim::kErrnoVariable);
    const char* action = std::getenv(fault_shim::kActionVariable);
    if (call)
        std::strncpy(plan.call, call, kMaxName - 1);
    // A missing number, or text that is not one, reads as 0 and so selects no counted call. A
    // missing error number falls back to EIO.
    plan.nth = nth ? std::atol(nth) : 0;
    plan.error = error ? std::atoi(error) : EIO;
    plan.kill = action && std::strcmp(action, "kill") == 0;
    plan.skip = action && std::strcmp(action, "skip") == 0;
}

// What a flush call returns when it is the chosen one: success where it is to be skipped.
int FlushResult() {
    // Only fsync and fdatasync use this. Any other call chosen with "skip" still reports failure
    // to its caller, and like them leaves no line in the trace.
    return plan.skip ? 0 : -1;
}

// Takes the argument list already started by the caller, who also ends it. The mode is read as
// unsigned, the type in which it arrives through the variable arguments.
mode_t ModeArgument(int flags, va_list arguments) {
    return (flags & (O_CREAT | O_TMPFILE)) ? static_cast<mode_t>(va_arg(arguments, unsigned)) : 0;
}

} // namespace

extern "C" {

// Exported by name, so that the writer can find it at run time even if the library is built with
// hidden symbols.
__attribute__((visibility("default"))) void vru_fault_arm() {
    ReadPlan();
    // Appending lets several runs share one trace file, and close-on-exec keeps the descriptor out
    // of programs the writer starts. If the open fails, traceFd is negative and Trace writes
    // nothing, while faults still work.
    if (const char* trace = std::getenv(fault_shim::kTraceVariable))
        traceFd = static_cast<int>(
            syscall(SYS_openat, AT_FDCWD, trace, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
    // Switched on only after the plan and the trace are ready, so that the first counted call
    // already meets both.
    armed = true;
}

// Stops counting, tracing and failing, but keeps the counts. If the writer arms again, numbering
// goes on: after two renames, the next one is number 3.
__attribute__((visibility("default"))) void vru_fault_disarm() {
    armed = false;
}

// Can only be asked after a failed or skipped call; a killed process does not live to answer.
__attribute__((visibility("default"))) int vru_fault_injected() {
    return injected ? 1 : 0;
}

int open(const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeArgument(flags, arguments);
    va_end(arguments);
    static auto real = Real<int (*)(const char*, int, ...)>("open");
    // The mode is handed on whatever the flags say; an open that creates nothing does not use it.
    return Intercept("open", path) ? -1 : real(path, flags, mode);
}

// Which of the two names a program calls depends on how it was built for large files. Both count
// as "open", so a plan holds for either: an open followed by an open64 are numbers 1 and 2.
int open64(const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeArgument(flags, arguments);
    va_end(arguments);
    static auto real = Real<int (*)(const char*, int, ...)>("open64");
    return Intercept("open", path) ? -1 : real(path, flags, mode);
}

int openat(int directory, const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeArgument(flags, arguments);
    va_end(arguments);
    static auto real = Real<int (*)(int, const char*, int, ...)>("openat");
    return Intercept("openat", path) ? -1 : real(directory, path, flags, mode);
}

int openat64(int directory, const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeArgument(flags, arguments);
    va_end(arguments);
    static auto real = Real<int (*)(int, const char*, int, ...)>("openat64");
    return Intercept("openat", path) ? -1 : real(directory, path, flags, mode);
}

ssize_t pread(int fd, void* buffer, size_t size, off_t offset) {
    static auto real = Real<decltype(&pread)>("pread");
    return InterceptFd("pread", fd) ? -1 : real(fd, buffer, size, offset);
}

ssize_t pread64(int fd, void* buffer, size_t size, off64_t offset) {
    static auto real = Real<decltype(&pread64)>("pread64");
    return InterceptFd("pread", fd) ? -1 : real(fd, buffer, size, offset);
}

ssize_t pwrite(int fd, const void* buffer, size_t size, off_t offset) {
    static auto real = Real<decltype(&pwrite)>("pwrite");
    return InterceptFd("pwrite", fd) ? -1 : real(fd, buffer, size, offset);
}

ssize_t pwrite64(int fd, const void* buffer, size_t size, off64_t offset) {
    static auto real = Real<decltype(&pwrite64)>("pwrite64");
    return InterceptFd("pwrite", fd) ? -1 : real(fd, buffer, size, offset);
}

// Counted as "pwrite" together with the plain call, so a positioned write is numbered the same way
// whether it comes from one buffer or several.
ssize_t pwritev(int fd, const struct iovec* vectors, int count, off_t offset) {
    static auto real = Real<decltype(&pwritev)>("pwritev");
    return InterceptFd("pwrite", fd) ? -1 : real(fd, vectors, count, offset);
}

ssize_t pwritev64(int fd, const struct iovec* vectors, int count, off64_t offset) {
    static auto real = Real<decltype(&pwritev64)>("pwritev64");
    return InterceptFd("pwrite", fd) ? -1 : real(fd, vectors, count, offset);
}

ssize_t write(int fd, const void* buffer, size_t size) {
    static auto real = Real<decltype(&write)>("write");
    return InterceptFd("write", fd) ? -1 : real(fd, buffer, size);
}

// The noexcept here and below has to match the declarations in the libc headers, or the
// definitions do not compile. Calls that are thread cancellation points, such as write and fsync,
// are declared without it.
int faccessat(int directory, const char* path, int mode, int flags) noexcept {
    static auto real = Real<decltype(&faccessat)>("faccessat");
    return Intercept("faccessat", path) ? -1 : real(directory, path, mode, flags);
}

off_t lseek(int fd, off_t offset, int whence) noexcept {
    static auto real = Real<decltype(&lseek)>("lseek");
    return InterceptFd("lseek", fd) ? -1 : real(fd, offset, whence);
}

off64_t lseek64(int fd, off64_t offset, int whence) noexcept {
    static auto real = Real<decltype(&lseek64)>("lseek64");
    return InterceptFd("lseek", fd) ? -1 : real(fd, offset, whence);
}

// Traced under the file being written, not the one being read. A chosen call fails before any byte
// is copied.
ssize_t copy_file_range(int fromFd, off64_t* fromOffset, int toFd, off64_t* toOffset, size_t size,
                        unsigned flags) {
    static auto real = Real<decltype(&copy_file_range)>("copy_file_range");
    return InterceptFd("copy_file_range", toFd)
               ? -1
               : real(fromFd, fromOffset, toFd, toOffset, size, flags);
}

// The chosen flush never reaches the disk, whether it is reported as failed or, with "skip", as
// done.
int fsync(int fd) {
    static auto real = Real<decltype(&fsync)>("fsync");
    return InterceptFd("fsync", fd) ? FlushResult() : real(fd);
}

int fdatasync(int fd) {
    static auto real = Real<decltype(&fdatasync)>("fdatasync");
    return InterceptFd("fdatasync", fd) ? FlushResult() : real(fd);
}

int close(int fd) {
    static auto real = Real<decltype(&close)>("close");
    // Intercepted before the descriptor is closed, while /proc can still tell its path for the
    // trace.
    if (!InterceptFd("close", fd))
        return real(fd);
    // Linux frees the descriptor even when close reports an error.
    real(fd);
    // The real close has run, but the caller sees a failure. A close that succeeds leaves errno as
    // Intercept set it.
    return -1;
}

int fchmod(int fd, mode_t mode) noexcept {
    static auto real = Real<decltype(&fchmod)>("fchmod");
    return InterceptFd("fchmod", fd) ? -1 : real(fd, mode);
}

int fchown(int fd, uid_t owner, gid_t group) noexcept {
    static auto real = Real<decltype(&fchown)>("fchown");
    return InterceptFd("fchown", fd) ? -1 : real(fd, owner, group);
}

// Reads (and could set) attribute flags such as immutable; the argument is a pointer for
// every request the settings library makes.
int ioctl(int fd, unsigned long request, ...) noexcept {
    va_list arguments;
    va_start(arguments, request);
    void* argument = va_arg(arguments, void*);
    va_end(arguments);
    static auto real = Real<int (*)(int, unsigned long, ...)>("ioctl");
    return InterceptFd("ioctl", fd) ? -1 : real(fd, request, argument);
}

// The extended attribute calls that libacl and libattr make on the descriptors we give
// them, when they carry the ACL and the attributes over to the new file.
// libacl reads a folder's ACL by path (acl_get_file on /proc/self/fd/N).
ssize_t getxattr(const char* path, const char* name, void* value, size_t size) noexcept {
    static auto real = Real<decltype(&getxattr)>("getxattr");
    return Intercept("getxattr", path) ? -1 : real(path, name, value, size);
}

ssize_t fgetxattr(int fd, const char* name, void* value, size_t size) noexcept {
    static auto real = Real<decltype(&fgetxattr)>("fgetxattr");
    return InterceptFd("fgetxattr", fd) ? -1 : real(fd, name, value, size);
}

int fsetxattr(int fd, const char* name, const void* value, size_t size, int flags) noexcept {
    static auto real = Real<decltype(&fsetxattr)>("fsetxattr");
    return InterceptFd("fsetxattr", fd) ? -1 : real(fd, name, value, size, flags);
}

ssize_t flistxattr(int fd, char* list, size_t size) noexcept {
    static auto real = Real<decltype(&flistxattr)>("flistxattr");
    return InterceptFd("flistxattr", fd) ? -1 : real(fd, list, size);
}

int fremovexattr(int fd, const char* name) noexcept {
    static auto real = Real<decltype(&fremovexattr)>("fremovexattr");
    return InterceptFd("fremovexattr", fd) ? -1 : real(fd, name);
}

int flock(int fd, int operation) noexcept {
    static auto real = Real<decltype(&flock)>("flock");
    return InterceptFd("flock", fd) ? -1 : real(fd, operation);
}

int ftruncate(int fd, off_t length) noexcept {
    static auto real = Real<decltype(&ftruncate)>("ftruncate");
    return InterceptFd("ftruncate", fd) ? -1 : real(fd, length);
}

int ftruncate64(int fd, off64_t length) noexcept {
    static auto real = Real<decltype(&ftruncate64)>("ftruncate64");
    return InterceptFd("ftruncate", fd) ? -1 : real(fd, length);
}

int fallocate(int fd, int mode, off_t offset, off_t length) {
    static auto real = Real<decltype(&fallocate)>("fallocate");
    return InterceptFd("fallocate", fd) ? -1 : real(fd, mode, offset, length);
}

int fallocate64(int fd, int mode, off64_t offset, off64_t length) {
    static auto real = Real<decltype(&fallocate64)>("fallocate64");
    return InterceptFd("fallocate", fd) ? -1 : real(fd, mode, offset, length);
}

// Reports its error as the result, not through errno.
int posix_fallocate(int fd, off_t offset, off_t length) {
    static auto real = Real<decltype(&posix_fallocate)>("posix_fallocate");
    // Intercept has just stored the planned error in errno, so returning errno gives the caller
    // the number in the form this function uses.
    return InterceptFd("posix_fallocate", fd) ? errno : real(fd, offset, length);
}

int fstat(int fd, struct stat* status) noexcept {
    static auto real = Real<decltype(&fstat)>("fstat");
    return InterceptFd("fstat", fd) ? -1 : real(fd, status);
}

// Tells which file system holds the file (overlayfs breaks hard links on a write).
int fstatfs(int fd, struct statfs* status) noexcept {
    static auto real = Real<decltype(&fstatfs)>("fstatfs");
    return InterceptFd("fstatfs", fd) ? -1 : real(fd, status);
}

int fstatfs64(int fd, struct statfs64* status) noexcept {
    static auto real = Real<decltype(&fstatfs64)>("fstatfs64");
    return InterceptFd("fstatfs", fd) ? -1 : real(fd, status);
}

int stat(const char* path, struct stat* status) noexcept {
    static auto real = Real<decltype(&stat)>("stat");
    return Intercept("stat", path) ? -1 : real(path, status);
}

int lstat(const char* path, struct stat* status) noexcept {
    static auto real = Real<decltype(&lstat)>("lstat");
    return Intercept("lstat", path) ? -1 : real(path, status);
}

int fstatat(int directory, const char* path, struct stat* status, int flags) noexcept {
    static auto real = Real<decltype(&fstatat)>("fstatat");
    return Intercept("fstatat", path) ? -1 : real(directory, path, status, flags);
}

int fstatat64(int directory, const char* path, struct stat64* status, int flags) noexcept {
    static auto real = Real<decltype(&fstatat64)>("fstatat64");
    return Intercept("fstatat", path) ? -1 : real(directory, path, status, flags);
}

// A link is read through its own descriptor and an empty path: the trace names the link.
ssize_t readlinkat(int directory, const char* path, char* buffer, size_t size) noexcept {
    static auto real = Real<decltype(&readlinkat)>("readlinkat");
    // Only the descriptor can name the link when the path is empty; otherwise the path itself is
    // traced.
    const bool fail =
        *path == '\0' ? InterceptFd("readlinkat", directory) : Intercept("readlinkat", path);
    return fail ? -1 : real(directory, path, buffer, size);
}

// Traced under the new name, as are the other renames: moving "a.tmp" to "a" gives "rename a". A
// chosen rename is not carried out, so both names stay as they were.
int rename(const char* from, const char* to) noexcept {
    static auto real = Real<decltype(&rename)>("rename");
    return Intercept("rename", to) ? -1 : real(from, to);
}

int renameat(int fromDirectory, const char* from, int toDirectory, const char* to) noexcept {
    static auto real = Real<decltype(&renameat)>("renameat");
    return Intercept("renameat", to) ? -1 : real(fromDirectory, from, toDirectory, to);
}

int renameat2(int fromDirectory, const char* from, int toDirectory, const char* to,
              unsigned flags) noexcept {
    static auto real = Real<decltype(&renameat2)>("renameat2");
    return Intercept("renameat2", to) ? -1 : real(fromDirectory, from, toDirectory, to, flags);
}

int unlink(const char* path) noexcept {
    static auto real = Real<decltype(&unlink)>("unlink");
    return Intercept("unlink", path) ? -1 : real(path);
}

int unlinkat(int directory, const char* path, int flags) noexcept {
    static auto real = Real<decltype(&unlinkat)>("unlinkat");
    return Intercept("unlinkat", path) ? -1 : real(directory, path, flags);
}

// Reports failure as a null pointer, as do opendir and fdopendir below. Only the call itself is
// counted, not the lookups libc makes inside it.
char* realpath(const char* path, char* resolved) noexcept {
    static auto real = Real<decltype(&realpath)>("realpath");
    return Intercept("realpath", path) ? nullptr : real(path, resolved);
}

DIR* opendir(const char* path) {
    static auto real = Real<decltype(&opendir)>("opendir");
    return Intercept("opendir", path) ? nullptr : real(path);
}

// Only openat2 is failed; every other system call made this way passes through untouched
// (this library's own trace among them). At most six arguments, as the kernel takes.
long syscall(long number, ...) noexcept {
    static auto real = Real<long (*)(long, ...)>("syscall");
    va_list arguments;
    va_start(arguments, number);
    long a[6];
    for (long& argument : a)
        argument = va_arg(arguments, long);
    va_end(arguments);
    // The arguments of openat2 are directory, path, options and size, so a[1] is the path. Trace
    // and DescribeFd also come through this function, but with other numbers, so they do not
    // intercept themselves.
    if (number == SYS_openat2 && Intercept("openat2", reinterpret_cast<const char*>(a[1])))
        return -1;
    return real(number, a[0], a[1], a[2], a[3], a[4], a[5]);
}

DIR* fdopendir(int fd) {
    static auto real = Real<decltype(&fdopendir)>("fdopendir");
    return InterceptFd("fdopendir", fd) ? nullptr : real(fd);
}

ssize_t getrandom(void* buffer, size_t size, unsigned flags) {
    static auto real = Real<decltype(&getrandom)>("getrandom");
    // There is no file to name, so a dash fills the second column of the trace.
    return Intercept("getrandom", "-") ? -1 : real(buffer, size, flags);
}

} // extern "C"
