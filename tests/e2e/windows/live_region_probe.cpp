// Listens, from a process of its own as a screen reader does, for the WinEvents that announce
// a changed text: a live region's change and a name change, out of context (the system
// hands each to this process's message loop), from every process but this one.
//
// Usage: live-region-probe SECONDS
// Prints "listening" once the hook is in place, then one line an event, until SECONDS
// have passed:
//   liveregion|namechange id=ID TEXT     (the control's id and text, a line feed as "\n")
#include <cstdio>
#include <cwchar>
#include <string>
#include <windows.h>

namespace {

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

// By message: GetWindowText gives only the caption of another process's window.
std::wstring TextOf(HWND control) {
    const auto length = static_cast<std::size_t>(SendMessageW(control, WM_GETTEXTLENGTH, 0, 0));
    std::wstring text(length + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        SendMessageW(control, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()))));
    return text;
}

void CALLBACK Heard(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG child, DWORD,
                    DWORD) {
    if (window == nullptr || object != OBJID_CLIENT || child != CHILDID_SELF)
        return;
    std::printf("%s id=%d %s\n",
                event == EVENT_OBJECT_LIVEREGIONCHANGED ? "liveregion" : "namechange",
                GetDlgCtrlID(window), Utf8(TextOf(window)).c_str());
    std::fflush(stdout);
}

HWINEVENTHOOK Listen(DWORD event) {
    return SetWinEventHook(event, event, nullptr, Heard, 0, 0,
                           WINEVENT_OUTOFCONTEXT | WINEVENT_SKIPOWNPROCESS);
}

// Out-of-context events arrive as messages: the loop must run for them to be handed over.
void PumpFor(DWORD milliseconds) {
    const ULONGLONG end = GetTickCount64() + milliseconds;
    for (ULONGLONG now = GetTickCount64(); now < end; now = GetTickCount64()) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(end - now), QS_ALLINPUT);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: live-region-probe SECONDS\n");
        return 2;
    }
    const HWINEVENTHOOK liveRegion = Listen(EVENT_OBJECT_LIVEREGIONCHANGED);
    const HWINEVENTHOOK nameChange = Listen(EVENT_OBJECT_NAMECHANGE);
    if (liveRegion == nullptr || nameChange == nullptr) {
        std::fprintf(stderr, "SetWinEventHook failed: %lu\n", GetLastError());
        return 1;
    }
    std::printf("listening\n");
    std::fflush(stdout);
    PumpFor(static_cast<DWORD>(std::wcstoul(argv[1], nullptr, 10) * 1000));
    UnhookWinEvent(nameChange);
    UnhookWinEvent(liveRegion);
    return 0;
}
