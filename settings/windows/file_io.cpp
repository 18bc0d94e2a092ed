#include "settings/windows/file_io.h"

#include "settings/windows/win_error.h"

#include <algorithm>

namespace file_io {
namespace {

// One call moves at most this much, well within a DWORD.
constexpr std::size_t kMaxPiece = std::size_t{1} << 30;
constexpr std::size_t kReadPiece = std::size_t{64} << 10;

OVERLAPPED AtOffset(std::size_t offset) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(static_cast<unsigned long long>(offset) >> 32);
    return at;
}

bool WritePart(HANDLE file, std::string_view part, std::size_t& offset) {
    while (!part.empty()) {
        OVERLAPPED at = AtOffset(offset);
        DWORD written = 0;
        const auto piece = static_cast<DWORD>(std::min(part.size(), kMaxPiece));
        if (!WriteFile(file, part.data(), piece, &written, &at))
            return false;
        if (written == 0) {
            SetLastError(ERROR_DISK_FULL);
            return false;
        }
        part.remove_prefix(written);
        offset += written;
    }
    return true;
}

} // namespace

std::string ReadAll(HANDLE file) {
    std::string bytes;
    std::size_t size = 0;
    for (;;) {
        if (bytes.size() - size < kReadPiece)
            bytes.resize(std::max(size + kReadPiece, bytes.size() * 2));
        OVERLAPPED at = AtOffset(size);
        DWORD got = 0;
        const auto room = static_cast<DWORD>(std::min(bytes.size() - size, kMaxPiece));
        if (!ReadFile(file, bytes.data() + size, room, &got, &at)) {
            if (GetLastError() == ERROR_HANDLE_EOF)
                break;
            win_error::Fail("read");
        }
        if (got == 0)
            break;
        size += got;
    }
    bytes.resize(size);
    return bytes;
}

bool TryWriteAt(HANDLE file, std::initializer_list<std::string_view> parts,
                std::size_t offset) noexcept {
    for (const std::string_view part : parts) {
        if (!WritePart(file, part, offset))
            return false;
    }
    return true;
}

void WriteAt(HANDLE file, std::initializer_list<std::string_view> parts, std::size_t offset) {
    if (!TryWriteAt(file, parts, offset))
        win_error::Fail("write");
}

bool SetSize(HANDLE file, std::size_t size) noexcept {
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = static_cast<LONGLONG>(size);
    return SetFileInformationByHandle(file, FileEndOfFileInfo, &end, sizeof end);
}

} // namespace file_io
