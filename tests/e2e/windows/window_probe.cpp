// Starts a program as a launcher does, with a show command in its start-up information,
// and reports from the Windows side how its main window came up (which holds whether or
// not a window manager runs on the X server) and what its controls hold; then closes the
// window and reports the exit code.
//
// Usage: window-probe SHOW-COMMAND PROGRAM WINDOW-CAPTION
//        window-probe --read WINDOW-CAPTION   (a window already open: its controls only)
// Prints, one per line:
//   zoomed=0|1 iconic=0|1 visible=0|1 resizable=0|1 maximizebox=0|1
//   control ID enabled=0|1 TEXT        (for each control, a line feed in TEXT as "\n")
//   exit=N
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

std::string Utf8(const std::wstring& text) {
    std::string bytes(text.size() * 3, '\0');
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(),
                            static_cast<int>(bytes.size()), nullptr, nullptr);
    bytes.resize(static_cast<std::size_t>(length));
    std::string escaped;
    for (const char c : bytes)
        escaped += c == '\n' ? std::string("\\n") : std::string(1, c);
    return escaped;
}

BOOL CALLBACK PrintControl(HWND control, LPARAM) {
    // By message: GetWindowText gives only the caption of another process's window, which
    // an edit control does not keep its text in.
    const auto length = static_cast<std::size_t>(SendMessageW(control, WM_GETTEXTLENGTH, 0, 0));
    std::wstring text(length + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        SendMessageW(control, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()))));
    std::printf("control %d enabled=%d %s\n", GetDlgCtrlID(control),
                IsWindowEnabled(control) ? 1 : 0, Utf8(text).c_str());
    return TRUE;
}

void PrintWindow(HWND window) {
    const auto style = GetWindowLongPtrW(window, GWL_STYLE);
    std::printf("zoomed=%d iconic=%d visible=%d resizable=%d maximizebox=%d\n",
                IsZoomed(window) ? 1 : 0, IsIconic(window) ? 1 : 0, IsWindowVisible(window) ? 1 : 0,
                (style & WS_THICKFRAME) ? 1 : 0, (style & WS_MAXIMIZEBOX) ? 1 : 0);
    EnumChildWindows(window, PrintControl, 0);
}

} // namespace

int ReadOpenWindow(const wchar_t* caption) {
    const HWND window = WaitForWindow(caption);
    if (!window)
        return 4;
    EnumChildWindows(window, PrintControl, 0);
    return 0;
}

int wmain(int argc, wchar_t** argv) {
    if (argc == 3 && std::wcscmp(argv[1], L"--read") == 0)
        return ReadOpenWindow(argv[2]);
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
    PrintWindow(window);
    PostMessageW(window, WM_CLOSE, 0, 0);
    WaitForSingleObject(process.hProcess, 30000);
    DWORD exitCode = 0;
    GetExitCodeProcess(process.hProcess, &exitCode);
    std::printf("exit=%lu\n", exitCode);
    return 0;
}
