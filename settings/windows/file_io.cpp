/*
 * Moves bytes between open files and memory at explicit offsets, repeating short transfers until
 * the request is met, the file ends or a call fails. Each transfer carries its position in an
 * OVERLAPPED, so the loops count offsets themselves and do not depend on the file pointer. The
 * inner helpers report failure as false, which ReadAt and WriteAt turn into a throw.
 */
#include "settings/windows/file_io.h"

#include "settings/windows/win_error.h"

#include <algorithm>

namespace file_io {
namespace {

// One call moves at most this much, well within a DWORD.
constexpr std::size_t kMaxPiece = std::size_t{1} << 30;
// Large enough that the read calls cost little beside the copying, small enough that the
// bytes read stay in the processor's cache while they are searched.
constexpr std::size_t kScanPiece = std::size_t{256} << 10;
constexpr std::size_t kCopyPiece = std::size_t{1} << 20;

// The position travels as two 32-bit halves: 0x100000005 gives Offset 5 and OffsetHigh 1.
OVERLAPPED AtOffset(std::uint64_t offset) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(static_cast<unsigned long long>(offset) >> 32);
    return at;
}

// Advances the caller's `offset` by what was written, so the next part starts where this one
// ended: parts of 3 and 4 bytes from offset 10 land at 10 and 13.
bool WritePart(HANDLE file, std::string_view part, std::uint64_t& offset) {
    while (!part.empty()) {
        OVERLAPPED at = AtOffset(offset);
        DWORD written = 0;
        const auto piece = static_cast<DWORD>(std::min(part.size(), kMaxPiece));
        if (!WriteFile(file, part.data(), piece, &written, &at))
            return false;
        // A call that succeeds without moving a byte would loop forever, so it counts as a failure
        // and needs an error code set here.
        if (written == 0) {
            SetLastError(ERROR_DISK_FULL);
            return false;
        }
        part.remove_prefix(written);
        offset += written;
    }
    return true;
}

// Bytes read at `offset`; 0 at the file's end; false on an error.
bool ReadPiece(HANDLE file, char* buffer, std::size_t size, std::uint64_t offset, DWORD& got) {
    OVERLAPPED at = AtOffset(offset);
    got = 0;
    if (ReadFile(file, buffer, static_cast<DWORD>(std::min(size, kMaxPiece)), &got, &at))
        return true;
    // With a position given, a synchronous read at the end fails with this code; `got` is still 0,
    // which callers take as the end.
    return GetLastError() == ERROR_HANDLE_EOF;
}

} // namespace

std::size_t ReadAt(HANDLE file, char* buffer, std::size_t size, std::uint64_t offset) {
    std::size_t have = 0;
    while (have < size) {
        DWORD got = 0;
        if (!ReadPiece(file, buffer + have, size - have, offset + have, got))
            win_error::Fail("read");
        if (got == 0)
            break;
        have += got;
    }
    return have;
}

bool ScanFile(HANDLE file, PieceScan& scan) {
    std::string window;
    std::uint64_t offset = 0;
    for (;;) {
        const std::size_t kept = window.size();
        window.resize(kept + kScanPiece);
        DWORD got = 0;
        if (!ReadPiece(file, window.data() + kept, kScanPiece, offset, got))
            return false;
        window.resize(kept + got);
        offset += got;
        if (scan.Advance(window, got == 0))
            return true;
        // Only the unsearched tail stays, and the next piece is appended to it, so a match split
        // across two pieces is seen whole. `offset` counts bytes read, not the window's length.
        window.erase(0, scan.Searched());
    }
}

void Copy(HANDLE from, HANDLE to, std::uint64_t begin, std::uint64_t end, std::uint64_t at) {
    std::string buffer(static_cast<std::size_t>(std::min<std::uint64_t>(kCopyPiece, end - begin)),
                       '\0');
    while (begin < end) {
        const auto want =
            static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), end - begin));
        const std::size_t got = ReadAt(from, buffer.data(), want, begin);
        if (got == 0)
            return;
        WriteAt(to, {std::string_view(buffer.data(), got)}, at);
        begin += got;
        at += got;
    }
}

// Nothing is rolled back: when a later part fails, the earlier ones stay written.
bool TryWriteAt(HANDLE file, std::initializer_list<std::string_view> parts,
                std::uint64_t offset) noexcept {
    for (const std::string_view part : parts) {
        if (!WritePart(file, part, offset))
            return false;
    }
    return true;
}

void WriteAt(HANDLE file, std::initializer_list<std::string_view> parts, std::uint64_t offset) {
    if (!TryWriteAt(file, parts, offset))
        win_error::Fail("write");
}

bool SetSize(HANDLE file, std::uint64_t size) noexcept {
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = static_cast<LONGLONG>(size);
    return SetFileInformationByHandle(file, FileEndOfFileInfo, &end, sizeof end);
}

} // namespace file_io
