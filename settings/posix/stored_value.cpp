#include "settings/common/stored_value.h"

#include "settings/common/ini_document.h"
#include "settings/posix/file_read.h"

namespace stored_value {
namespace {

// Large enough that the read calls cost little beside the copying, small enough that the
// bytes read stay in the processor's cache while they are searched.
constexpr std::size_t kChunkBytes = std::size_t{256} << 10;

} // namespace

std::optional<TStoredString> Read(const std::string& fileName, std::string_view section,
                                  std::string_view key, std::size_t maxBytes) {
    const UniqueFd fd = file_read::OpenForReading(fileName);
    std::optional<file_read::FileWindow> window;
    if (!fd || !(window = file_read::FileWindow::Start(fd.Get(), kChunkBytes)))
        return std::nullopt;
    ini_document::ValueScan scan(section, key, maxBytes);
    for (;;) {
        if (!window->ReadMore())
            return std::nullopt;
        if (scan.Advance(window->Bytes(), window->AtEnd()))
            return scan.Stored();
        window->Drop(scan.Searched());
    }
}

} // namespace stored_value
