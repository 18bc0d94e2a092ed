#include "settings/common/file_system.h"

#include "settings/windows/file_handle.h"
#include "settings/windows/wide_text.h"

#include <vector>
#include <windows.h>

// The Windows answers to the discovery's questions. Names are matched as Windows matches
// them (without regard to letter case, short 8.3 names included), since the system's own
// lookup decides there.
namespace file_system {
namespace {

bool HasWildcard(std::string_view name) {
    return name.find_first_of("*?") != std::string_view::npos;
}

} // namespace

std::string ExecutablePath() {
    // No 260-character limit: the buffer grows until the whole path fits.
    std::vector<wchar_t> buffer(MAX_PATH + 1);
    for (;;) {
        const DWORD size = static_cast<DWORD>(buffer.size());
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), size);
        if (length == 0)
            return {};
        if (length < size)
            return wide_text::ToUtf8({buffer.data(), length}).value_or(std::string());
        buffer.resize(buffer.size() * 2);
    }
}

// Windows takes the forward slash as a separator as well as the backslash, and a drive's
// colon ends a path's directory part ("C:veltrane.vlt"). None of these bytes can stand
// inside a UTF-8 character, so unlike in a double-byte code page the scan needs no care.
std::string DirectoryPart(std::string_view path) {
    const std::size_t separator = path.find_last_of("\\/:");
    if (separator == std::string_view::npos)
        return {};
    return std::string(path.substr(0, separator + 1));
}

// Opened for its attributes only, which no other program's sharing can refuse; the file's
// times do not matter (a file dated before 1980 is found, as on Linux).
bool FileExists(const std::string& path) {
    const UniqueHandle file = file_handle::OpenExisting(path, 0);
    return file && file_handle::IsRegularFile(file.Get());
}

// Overlayfs is Linux's own.
std::uint64_t OverlayLinkCount(const std::string&) {
    return 0;
}

// The system's lookup already ignores letter case (and knows short 8.3 names), so a
// candidate it finds is adopted exactly as written: the status text shows the name the
// program looked for, as Windows users have always seen it.
std::optional<std::string> FindFileIgnoringCase(const std::string& path) {
    const std::string_view name = std::string_view(path).substr(DirectoryPart(path).size());
    if (name.empty() || HasWildcard(name) || !FileExists(path))
        return std::nullopt;
    return path;
}

} // namespace file_system
