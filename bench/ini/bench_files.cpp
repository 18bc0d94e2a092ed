/*
 * Makes settings text of a chosen size and reads, writes and replaces files with bare system
 * calls. In this process the descriptors are held by Fd, so one is closed even when a later step
 * throws. A failed system call ends in an exception that names the step, and a failing cat child
 * is reported by its exit status.
 */
#include "bench_files.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>

namespace ini_bench {
namespace {

// Reads errno, so call it straight after the failed call, before anything else can change the
// value.
[[noreturn]] void Fail(const char* step) {
    throw std::system_error(errno, std::generic_category(), step);
}

// Closes the descriptor on every way out of the floor operations.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        // The result is ignored here because a throw from a destructor during unwinding would end
        // the program; Close reports it instead.
        if (fd_ >= 0)
            ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int Get() const { return fd_; }
    void Close() {
        if (::close(fd_) != 0)
            Fail("close");
        // Keeps the destructor from closing the same number again, which by then may belong to
        // another file.
        fd_ = -1;
    }

private:
    int fd_;
};

void WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            Fail("write");
        // write may take fewer bytes than it was given: if it takes 4 of 10, the next turn offers
        // the other 6.
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

std::string DirectoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    // The slash is kept so that "/a.ini" gives "/" and not an empty path; a bare "a.ini" gives
    // ".".
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

// The file's opening: a banner comment and the company section, as Veltrane writes them.
std::string Preamble() {
    return "; Veltrane Software System settings\r\n"
           "; Kept by Veltrane; change only with Veltrane closed.\r\n"
           "\r\n"
           "[Company]\r\n"
           "Name=Harrow & Finch Trading Ltd\r\n"
           "Address1=14 Mill Lane\r\n"
           "Address2=Upper Stanton\r\n"
           "Postcode=ST4 9QX\r\n"
           "\r\n";
}

// One ledger section; the number keeps names and values from repeating exactly.
std::string LedgerSection(unsigned number) {
    char text[512];
    // The remainders keep the month within 1 to 12 and the day within 1 to 28, so the date exists
    // in every month. Ledger 13 gives account 4013, date 2023-02-14 and Enabled=1.
    const int length = std::snprintf(text, sizeof text,
                                     "[Ledger%05u]\r\n"
                                     "; Posting rules for ledger %05u\r\n"
                                     "Account=%u\r\n"
                                     "Description = Sales ledger %05u\r\n"
                                     "Currency=GBP\r\n"
                                     "Rounding=0.01\r\n"
                                     ";LastClosed=2019-03-31\r\n"
                                     "LastPosted=2023-%02u-%02u\r\n"
                                     "Enabled=%u\r\n"
                                     "\r\n",
                                     number, number, 4000 + number, number, 1 + number % 12,
                                     1 + number % 28, number % 2);
    return std::string(text, static_cast<std::size_t>(length));
}

// The end of the file: the rate's section, with keys on either side of VATRate, and one
// more section after it.
std::string Ending(std::string_view rate) {
    return "[Veltrane]\r\n"
           "; Rates and rounding used on every invoice\r\n"
           "Version=5.2\r\n"
           "Currency=GBP\r\n"
           "DecimalPlaces=2\r\n"
           "VATRate=" +
           std::string(rate) +
           "\r\n"
           "VATRounding=Nearest\r\n"
           "\r\n"
           "[Printing]\r\n"
           "Printer=Default\r\n"
           "Copies=1\r\n";
}

} // namespace

std::string MakeSettingsText(std::size_t size, std::string_view rate) {
    const std::string ending = Ending(rate);
    std::string text = Preamble();
    text.reserve(size + 512);
    // Adds whole sections until text and ending together reach `size`, so the result can run over
    // by less than one section. A size smaller than the opening and ending gives just those two,
    // uncut.
    for (unsigned number = 1; text.size() + ending.size() < size; ++number)
        text += LedgerSection(number);
    return text + ending;
}

void WriteWholeFile(const std::string& path, std::string_view bytes) {
    Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (fd.Get() < 0)
        Fail("open");
    WriteAll(fd.Get(), bytes);
    fd.Close();
}

std::size_t ReadFileBytes(const std::string& path) {
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.Get() < 0)
        Fail("open");
    struct stat status {};
    if (::fstat(fd.Get(), &status) != 0)
        Fail("fstat");
    const auto size = static_cast<std::size_t>(status.st_size);
    // A buffer of its own each time, as any reader that does not keep the file must have.
    const auto buffer = std::make_unique_for_overwrite<char[]>(size);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = ::read(fd.Get(), buffer.get() + done, size - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            Fail("read");
        // The file has become shorter since fstat; the count returned is what was really read.
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    fd.Close();
    return done;
}

void ReplaceFileBytes(const std::string& path, std::string_view bytes) {
    // Beside the target, because rename cannot move a file from one file system to another.
    const std::string temp = path + ".floor-tmp";
    // O_EXCL makes the open fail where the temporary file already exists, instead of writing over
    // it.
    Fd file(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (file.Get() < 0)
        Fail("create temporary file");
    WriteAll(file.Get(), bytes);
    // The data must be on disk before the rename, or a crash could leave the target's name on an
    // incomplete file.
    if (::fsync(file.Get()) != 0)
        Fail("fsync");
    file.Close();
    if (::rename(temp.c_str(), path.c_str()) != 0)
        Fail("rename");
    // The rename is a change to the directory, so the directory is synced too; otherwise a crash
    // could bring the old file back.
    Fd directory(::open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.Get() < 0)
        Fail("open directory");
    if (::fsync(directory.Get()) != 0)
        Fail("fsync directory");
}

void MakeSparseFile(const std::string& path, std::uint64_t size) {
    Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (fd.Get() < 0)
        Fail("open");
    // Sets the length without writing data: the file reads as zeros and takes hardly any disk
    // space where the file system supports holes.
    if (::ftruncate(fd.Get(), static_cast<off_t>(size)) != 0)
        Fail("ftruncate");
    fd.Close();
}

void CatFile(const std::string& path) {
    const pid_t child = ::fork();
    if (child < 0)
        Fail("fork");
    if (child == 0) {
        // Until cat takes over, the child leaves only through _exit, which neither flushes output
        // buffers copied from the parent nor runs its exit handlers.
        const int null = ::open("/dev/null", O_WRONLY);
        if (null < 0 || ::dup2(null, STDOUT_FILENO) < 0)
            ::_exit(127);
        ::execlp("cat", "cat", path.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    // A child that could not start cat ends with 127, so it counts as failed, like a nonzero
    // status from cat itself or a death by signal.
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("cat " + path + " failed");
}

} // namespace ini_bench
