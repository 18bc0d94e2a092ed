/*
 * Converts text between UTF-8 and UTF-16 and shapes paths for the W calls. Each conversion asks
 * the system for the length first, then fills a string of exactly that size. SystemPath builds on
 * FromUtf8 and, for long paths without a prefix, on FullPath.
 */
#include "settings/windows/wide_text.h"

#include <climits>
#include <windows.h>

namespace wide_text {

std::optional<std::wstring> FromUtf8(std::string_view utf8) {
    // The system call returns 0 for a zero length, which the check below would take for a failure.
    if (utf8.empty())
        return std::wstring();
    if (utf8.size() > INT_MAX)
        return std::nullopt;
    const int length = static_cast<int>(utf8.size());
    const int needed =
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), length, nullptr, 0);
    if (needed <= 0)
        return std::nullopt;
    std::wstring wide(static_cast<std::size_t>(needed), L'\0');
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), length, wide.data(),
                            needed) != needed)
        return std::nullopt;
    return wide;
}

namespace {

constexpr std::wstring_view kExtendedPrefix = L"\\\\?\\";

// `path` made full, its separators and "." and ".." tidied as the system tidies a path,
// since the extended form turns that tidying off; nullopt where the system cannot.
std::optional<std::wstring> FullPath(const std::wstring& path) {
    const DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (needed == 0)
        return std::nullopt;
    // The first call counts the closing null, the second does not: for "C:\a" they give 5 and 4.
    std::wstring full(needed, L'\0');
    const DWORD length = GetFullPathNameW(path.c_str(), needed, full.data(), nullptr);
    // A length of `needed` or more means the path outgrew the buffer between the calls, as a
    // relative one can when the current directory changes.
    if (length == 0 || length >= needed)
        return std::nullopt;
    full.resize(length);
    return full;
}

} // namespace

// Short paths go as they are, so that every form Windows accepts keeps working.
std::optional<std::wstring> SystemPath(std::string_view path) {
    std::optional<std::wstring> wide = FromUtf8(path);
    // 259 characters and the closing null just fill MAX_PATH (260), so the extended form starts at
    // 260 characters.
    if (!wide || wide->size() < MAX_PATH || wide->starts_with(kExtendedPrefix) ||
        wide->starts_with(L"\\\\.\\"))
        return wide;
    const std::optional<std::wstring> full = FullPath(*wide);
    if (!full)
        return wide;
    // substr(1) drops one of the two leading backslashes; the other separates UNC from the server
    // name.
    if (full->starts_with(L"\\\\")) // a share: \\server\share becomes \\?\UNC\server\share
        return std::wstring(kExtendedPrefix) + L"UNC" + full->substr(1);
    return std::wstring(kExtendedPrefix) + *full;
}

std::optional<std::string> ToUtf8(std::wstring_view wide) {
    if (wide.empty())
        return std::string();
    if (wide.size() > INT_MAX)
        return std::nullopt;
    const int length = static_cast<int>(wide.size());
    // For CP_UTF8 the last two arguments, default character and its flag, have to be null.
    const int needed = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), length,
                                           nullptr, 0, nullptr, nullptr);
    if (needed <= 0)
        return std::nullopt;
    std::string utf8(static_cast<std::size_t>(needed), '\0');
    if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), length, utf8.data(), needed,
                            nullptr, nullptr) != needed)
        return std::nullopt;
    return utf8;
}

} // namespace wide_text
