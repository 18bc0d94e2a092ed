#include "settings/common/stored_value.h"

#include "settings/common/ini_document.h"
#include "settings/posix/file_read.h"

namespace stored_value {

std::optional<TStoredString> Read(const std::string& fileName, std::string_view section,
                                  std::string_view key, std::size_t maxBytes) {
    const UniqueFd fd = file_read::OpenForReading(fileName);
    ini_document::ValueScan scan(section, key, maxBytes);
    if (!fd || !file_read::ScanFile(fd.Get(), scan))
        return std::nullopt;
    return scan.Stored();
}

} // namespace stored_value
