// Starts a program as a launcher does, with a show command in its start-up information,
// and reports from the Windows side how its main window came up (which holds whether or
// not a window manager runs on the X server) and what its controls hold; then closes the
// window and reports the exit code. It also reads a window as a screen reader does, through
// the system's accessibility library (oleacc).
//
// Usage: window-probe SHOW-COMMAND PROGRAM WINDOW-CAPTION
//        window-probe --read WINDOW-CAPTION   (a window already open: its controls only)
//        window-probe --accessible WINDOW-CAPTION
// Prints, one per line:
//   zoomed=0|1 iconic=0|1 visible=0|1 resizable=0|1 maximizebox=0|1
//   control ID enabled=0|1 TEXT        (for each control, a line feed in TEXT as "\n")
//   exit=N
// With --accessible, for each control in the order of the layout, then the window's state:
//   object ID role=ROLE state=STATES name=NAME description=DESCRIPTION
//   button ID default=0|1              (for each push button: its default style)
//   focus=ID default-id=ID tab=ID,ID,...   (the tab order from the focus)
#include <cstdio>
#include <cwchar>
#include <oleacc.h>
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

// The accessible object of a control as a screen reader gets it: the control's own, or the
// one the system makes for its class.
IAccessible* AccessibleOf(HWND control) {
    IAccessible* object = nullptr;
    // The id written out: MinGW's import library gives IID_IAccessible wrongly.
    if (FAILED(AccessibleObjectFromWindow(control, static_cast<DWORD>(OBJID_CLIENT),
                                          __uuidof(IAccessible),
                                          reinterpret_cast<void**>(&object))))
        return nullptr;
    return object;
}

std::string Text(BSTR text) {
    const std::string bytes = text ? Utf8(text) : std::string();
    SysFreeString(text);
    return bytes;
}

struct Seen {
    long role = 0;
    long state = 0;
    std::string name;
    std::string description;
};

Seen SeenBy(IAccessible* object, LONG child) {
    VARIANT self{};
    self.vt = VT_I4;
    self.lVal = child;
    Seen seen;
    VARIANT role{};
    if (SUCCEEDED(object->get_accRole(self, &role)) && role.vt == VT_I4)
        seen.role = role.lVal;
    VARIANT state{};
    if (SUCCEEDED(object->get_accState(self, &state)) && state.vt == VT_I4)
        seen.state = state.lVal;
    BSTR text = nullptr;
    if (object->get_accName(self, &text) == S_OK)
        seen.name = Text(text);
    text = nullptr;
    if (object->get_accDescription(self, &text) == S_OK)
        seen.description = Text(text);
    return seen;
}

// Roles and states by their names in the accessibility library's own words.
std::string RoleName(long role) {
    switch (role) {
    case ROLE_SYSTEM_CLIENT:
        return "client";
    case ROLE_SYSTEM_DIALOG:
        return "dialog";
    case ROLE_SYSTEM_ALERT:
        return "alert";
    case ROLE_SYSTEM_GROUPING:
        return "grouping";
    case ROLE_SYSTEM_STATICTEXT:
        return "text";
    case ROLE_SYSTEM_TEXT:
        return "editable-text";
    case ROLE_SYSTEM_PUSHBUTTON:
        return "push-button";
    default:
        return std::to_string(role);
    }
}

std::string StateNames(long state) {
    std::string names;
    const std::pair<long, const char*> known[] = {
        {STATE_SYSTEM_UNAVAILABLE, "unavailable"}, {STATE_SYSTEM_FOCUSED, "focused"},
        {STATE_SYSTEM_DEFAULT, "default"},         {STATE_SYSTEM_READONLY, "read-only"},
        {STATE_SYSTEM_FOCUSABLE, "focusable"},     {STATE_SYSTEM_INVISIBLE, "invisible"}};
    for (const auto& [bit, name] : known) {
        if (!(state & bit))
            continue;
        if (!names.empty())
            names += ',';
        names += name;
    }
    return names.empty() ? "none" : names;
}

BOOL CALLBACK PrintAccessible(HWND control, LPARAM) {
    IAccessible* object = AccessibleOf(control);
    if (!object) {
        std::printf("object %d none\n", GetDlgCtrlID(control));
        return TRUE;
    }
    const Seen seen = SeenBy(object, CHILDID_SELF);
    object->Release();
    std::printf("object %d role=%s state=%s name=%s description=%s\n", GetDlgCtrlID(control),
                RoleName(seen.role).c_str(), StateNames(seen.state).c_str(), seen.name.c_str(),
                seen.description.c_str());
    return TRUE;
}

BOOL CALLBACK PrintButton(HWND control, LPARAM) {
    wchar_t className[16] = L"";
    GetClassNameW(control, className, 16);
    const auto type = GetWindowLongPtrW(control, GWL_STYLE) & BS_TYPEMASK;
    if (_wcsicmp(className, L"Button") == 0 && (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON))
        std::printf("button %d default=%d\n", GetDlgCtrlID(control), type == BS_DEFPUSHBUTTON);
    return TRUE;
}

HWND FocusIn(HWND window) {
    GUITHREADINFO thread{};
    thread.cbSize = sizeof thread;
    GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &thread);
    return thread.hwndFocus;
}

int ReadAccessible(const wchar_t* caption) {
    const HWND window = WaitForWindow(caption);
    if (!window)
        return 4;
    EnumChildWindows(window, PrintAccessible, 0);
    EnumChildWindows(window, PrintButton, 0);
    const HWND focus = FocusIn(window);
    std::string tab;
    HWND next = focus;
    do {
        if (!tab.empty())
            tab += ',';
        tab += std::to_string(GetDlgCtrlID(next));
        next = GetNextDlgTabItem(window, next, FALSE);
    } while (next && next != focus && tab.size() < 200);
    std::printf("focus=%d default-id=%d tab=%s\n", GetDlgCtrlID(focus),
                LOWORD(SendMessageW(window, DM_GETDEFID, 0, 0)), tab.c_str());
    return 0;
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
    if (argc == 3 && std::wcscmp(argv[1], L"--accessible") == 0) {
        CoInitialize(nullptr);
        return ReadAccessible(argv[2]);
    }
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
