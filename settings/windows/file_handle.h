#pragma once

#include "settings/windows/unique_handle.h"

#include <string>
#include <windows.h>

// Opening files the way every part of the Windows file layer needs: by a UTF-8 path
// turned into UTF-16 for the W call, sharing read, write and delete with everyone else.
namespace file_handle {

// Every other program may read, write, rename or delete the file while we hold it; our own
// writers queue on a byte-range lock instead (file_replace.cpp).
inline constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The existing file at `path` opened with `access` (0: its attributes only), links
// followed; an invalid handle, with the system's error code in GetLastError(), where it
// cannot be opened or the path is no well-formed UTF-8.
UniqueHandle OpenExisting(const std::string& path, DWORD access, DWORD flags = 0);

// True for a file on a disk that is no directory: not a device, a pipe or a console.
bool IsRegularFile(HANDLE file);

} // namespace file_handle
