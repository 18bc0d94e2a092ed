#include "settings/windows/folder_writer_mutex.h"

#include "settings/common/file_system.h"
#include "settings/windows/file_handle.h"

#include <cstdio>

namespace {

// "Local\VatRateUpdater-<volume>-<index>" for the folder of `path`, or "" where it cannot
// be opened. Local: the session's namespace, which every user may create objects in.
std::wstring MutexName(const std::string& path) {
    const std::string folder = file_system::DirectoryPart(path);
    const UniqueHandle handle = file_handle::OpenExisting(
        folder.empty() ? std::string(".") : folder, 0, FILE_FLAG_BACKUP_SEMANTICS);
    BY_HANDLE_FILE_INFORMATION info{};
    if (!handle || !GetFileInformationByHandle(handle.Get(), &info))
        return {};
    wchar_t name[64];
    std::swprintf(name, std::size(name), L"Local\\VatRateUpdater-%08lx-%08lx%08lx",
                  info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow);
    return name;
}

} // namespace

FolderWriterMutex::FolderWriterMutex(const std::string& path) {
    const std::wstring name = MutexName(path);
    if (name.empty())
        return;
    mutex_.Reset(CreateMutexW(nullptr, FALSE, name.c_str()));
    if (!mutex_)
        return; // without it, the lock on the file still keeps writers apart
    const DWORD waited = WaitForSingleObject(mutex_.Get(), INFINITE);
    owned_ = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
}

FolderWriterMutex::~FolderWriterMutex() {
    if (owned_)
        ReleaseMutex(mutex_.Get());
}
