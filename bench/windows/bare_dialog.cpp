// The yardstick of the Windows start-up benchmark: a bare dialog of the program's size,
// built from a resource like the program's window, with nothing in it and nothing to read.
// Built three times: with the common controls (version 6, the system's look) loaded at
// start as the program loads them; without, as a dialog with no controls would never load
// them; and from the program's own layout, its eleven controls in it, shown and nothing more.
#include <windows.h>

#ifdef VRU_BARE_COMMON_CONTROLS
#include <commctrl.h>
#endif

namespace {

#ifdef VRU_BARE_CONTROLS
constexpr int kDialog = 100; // the program's window
#else
constexpr int kDialog = 1;
#endif

INT_PTR CALLBACK BareDialogProc(HWND dialog, UINT message, WPARAM, LPARAM) {
    if (message != WM_CLOSE)
        return FALSE;
    DestroyWindow(dialog);
    PostQuitMessage(0);
    return TRUE;
}

// Sizes the dialog to the program's client area of 434 by 250 pixels at 96 DPI, at the
// program's place, as the program does.
void PlaceLikeTheProgram(HWND dialog) {
    RECT frame{0, 0, 434, 250};
    AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrW(dialog, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrW(dialog, GWL_EXSTYLE)));
    SetWindowPos(dialog, nullptr, 568, 238, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
#ifdef VRU_BARE_COMMON_CONTROLS
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
#endif
    const HWND dialog =
        CreateDialogParamW(instance, MAKEINTRESOURCEW(kDialog), nullptr, BareDialogProc, 0);
    if (!dialog)
        return 1;
    PlaceLikeTheProgram(dialog);
    ShowWindow(dialog, showCommand);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (IsDialogMessageW(dialog, &message))
            continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
