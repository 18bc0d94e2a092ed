// Starts a program as a launcher does, with a show command in its start-up information,
// and reports from the Windows side how its main window came up, which holds whether or
// not a window manager runs on the X server: then closes the window and reports the exit
// code.
//
// Usage: show-command-probe SHOW-COMMAND PROGRAM WINDOW-CAPTION
// Prints: zoomed=0|1 iconic=0|1 visible=0|1 exit=N
#include <cstdio>
#include <cwchar>
#include <string>
#include <windows.h>

namespace {

// The visible top-level window of that caption, waited for up to 30 seconds.
HWND WaitForWindow(const wchar_t* caption) {
    for (int tries = 0; tries < 300; ++tries) {
        const HWND window = FindWindowW(nullptr, caption);
        if (window && IsWindowVisible(window))
            return window;
        Sleep(100);
    }
    return nullptr;
}

bool Start(const wchar_t* program, WORD showCommand, PROCESS_INFORMATION& process) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = showCommand;
    std::wstring commandLine = std::wstring(L"\"") + program + L"\"";
    return CreateProcessW(program, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &startup, &process) != 0;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 4)
        return 2;
    PROCESS_INFORMATION process{};
    if (!Start(argv[2], static_cast<WORD>(std::wcstol(argv[1], nullptr, 10)), process))
        return 3;
    const HWND window = WaitForWindow(argv[3]);
    if (!window)
        return 4;
    // The launcher's command is applied as the window is shown; let that settle.
    Sleep(500);
    std::printf("zoomed=%d iconic=%d visible=%d ", IsZoomed(window) ? 1 : 0,
                IsIconic(window) ? 1 : 0, IsWindowVisible(window) ? 1 : 0);
    PostMessageW(window, WM_CLOSE, 0, 0);
    WaitForSingleObject(process.hProcess, 30000);
    DWORD exitCode = 0;
    GetExitCodeProcess(process.hProcess, &exitCode);
    std::printf("exit=%lu\n", exitCode);
    return 0;
}
