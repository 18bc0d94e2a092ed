#include "settings/windows/file_handle.h"

#include "settings/windows/wide_text.h"

namespace file_handle {

UniqueHandle OpenExisting(const std::string& path, DWORD access, DWORD flags) {
    const std::optional<std::wstring> wide = wide_text::SystemPath(path);
    if (!wide) {
        SetLastError(ERROR_INVALID_NAME);
        return UniqueHandle();
    }
    return UniqueHandle(
        CreateFileW(wide->c_str(), access, kShareAll, nullptr, OPEN_EXISTING, flags, nullptr));
}

// The file's basic information holds its attributes and nothing of its volume, which
// GetFileInformationByHandle also asks for: under Wine a round trip to another process.
bool IsRegularFile(HANDLE file) {
    FILE_BASIC_INFO info{};
    return GetFileType(file) == FILE_TYPE_DISK &&
           GetFileInformationByHandleEx(file, FileBasicInfo, &info, sizeof info) &&
           (info.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

} // namespace file_handle
