#pragma once

#include "settings/ini_file.h"
#include "settings/windows/unique_handle.h"
#include "temp_dir.h"

#include <optional>
#include <string>
#include <windows.h>

// Helpers for the Windows-only tests: wide paths, attributes, and telling Wine from Windows.
namespace windows_test {

// True when the tests run under Wine, whose file calls differ from Windows' in places
// (see docs/using-windows.md); a test that only Windows can pass skips there.
inline bool UnderWine() {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

inline std::wstring Wide(const std::string& path) {
    return test_support::FsPath(path).wstring();
}

inline DWORD AttributesOf(const std::string& path) {
    return GetFileAttributesW(Wide(path).c_str());
}

} // namespace windows_test
