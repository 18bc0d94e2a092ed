#include "cli/console_text.h"

#include <algorithm>
#include <iostream>
#include <string>
#include <windows.h>

namespace console_text {
namespace {

// UTF-8 as UTF-16; a byte that is not UTF-8 shows as U+FFFD, as in the JSON report.
std::wstring Wide(std::string_view utf8) {
    if (utf8.empty())
        return {};
    const int size = static_cast<int>(utf8.size());
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);
    return wide;
}

} // namespace

void Write(Stream stream, std::string_view utf8) {
    std::ostream& bytes = stream == Stream::Output ? std::cout : std::cerr;
    const HANDLE handle =
        GetStdHandle(stream == Stream::Output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
    DWORD mode = 0;
    // A console answers GetConsoleMode; a file or a pipe does not, and takes the bytes.
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode)) {
        bytes << utf8;
        return;
    }
    // What went out as bytes before (the JSON report) comes first.
    bytes.flush();
    const std::wstring wide = Wide(utf8);
    std::size_t done = 0;
    while (done < wide.size()) {
        DWORD written = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(wide.size() - done, 16384));
        if (!WriteConsoleW(handle, wide.data() + done, chunk, &written, nullptr) || written == 0)
            return;
        done += written;
    }
}

} // namespace console_text
