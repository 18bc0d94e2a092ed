/*
 * Streams a settings file through a caller's scan, or through one that seeks a single key, and
 * explains open failures separately.
 */
#include "settings/common/stored_value.h"

#include "settings/common/ini_document.h"
#include "settings/posix/file_read.h"

namespace stored_value {

bool Scan(const std::string& fileName, PieceScan& scan) {
    const UniqueFd fd = file_read::OpenForReading(fileName);
    // False means either the open or the scan failed; the result alone does not say which.
    return fd && file_read::ScanFile(fd.Get(), scan);
}

std::optional<TStoredString> Read(const std::string& fileName, std::string_view section,
                                  std::string_view key, std::size_t maxBytes) {
    ini_document::ValueScan scan(section, key, maxBytes);
    if (!Scan(fileName, scan))
        return std::nullopt;
    return scan.Stored();
}

std::error_code OpenFailure(const std::string& fileName) {
    // Worked out afresh from the name, not kept from an earlier Scan; a 0 here gives a code that
    // tests false.
    return {file_read::OpenForReadingError(fileName), std::generic_category()};
}

} // namespace stored_value
