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

bool IsRegularFile(HANDLE file) {
    BY_HANDLE_FILE_INFORMATION info{};
    return GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &info) &&
           (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

} // namespace file_handle
