#include "settings/common/stored_value.h"

#include "settings/common/ini_document.h"
#include "settings/windows/file_handle.h"

namespace stored_value {
namespace {

// Large enough that the read calls cost little beside the copying, small enough that the
// bytes read stay in the processor's cache while they are searched.
constexpr DWORD kChunkBytes = DWORD{256} << 10;

// Appends the next piece of the file to `pending`; false on a read error.
bool ReadMore(HANDLE file, std::string& pending, bool& ended) {
    const std::size_t kept = pending.size();
    pending.resize(kept + kChunkBytes);
    DWORD got = 0;
    const bool read = ReadFile(file, pending.data() + kept, kChunkBytes, &got, nullptr);
    pending.resize(kept + (read ? got : 0));
    ended = got == 0;
    return read;
}

} // namespace

// Shared with every other program (Veltrane may have the file open), and read a piece at a
// time: only the lines not yet searched are kept.
std::optional<TStoredString> Read(const std::string& fileName, std::string_view section,
                                  std::string_view key, std::size_t maxBytes) {
    const UniqueHandle file =
        file_handle::OpenExisting(fileName, GENERIC_READ, FILE_FLAG_SEQUENTIAL_SCAN);
    if (!file || !file_handle::IsRegularFile(file.Get()))
        return std::nullopt;
    ini_document::ValueScan scan(section, key, maxBytes);
    std::string pending;
    bool ended = false;
    for (;;) {
        if (!ReadMore(file.Get(), pending, ended))
            return std::nullopt;
        if (scan.Advance(pending, ended))
            return scan.Stored();
        pending.erase(0, scan.Searched());
    }
}

} // namespace stored_value
