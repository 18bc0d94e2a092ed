#include "settings/common/stored_value.h"

#include "settings/common/ini_document.h"
#include "settings/windows/file_handle.h"
#include "settings/windows/file_io.h"

namespace stored_value {

// Shared with every other program (Veltrane may have the file open), and read a piece at a
// time: only what the search still needs is kept.
bool Scan(const std::string& fileName, PieceScan& scan) {
    const UniqueHandle file =
        file_handle::OpenExisting(fileName, GENERIC_READ, FILE_FLAG_SEQUENTIAL_SCAN);
    return file && file_handle::IsRegularFile(file.Get()) && file_io::ScanFile(file.Get(), scan);
}

std::optional<TStoredString> Read(const std::string& fileName, std::string_view section,
                                  std::string_view key, std::size_t maxBytes) {
    ini_document::ValueScan scan(section, key, maxBytes);
    if (!Scan(fileName, scan))
        return std::nullopt;
    return scan.Stored();
}

// Veltrane running may hold the file open without read sharing: that is the usual cause.
std::error_code OpenFailure(const std::string& fileName) {
    const UniqueHandle file = file_handle::OpenExisting(fileName, GENERIC_READ, 0);
    const DWORD error = file ? ERROR_SUCCESS : GetLastError();
    return {static_cast<int>(error), std::system_category()};
}

} // namespace stored_value
