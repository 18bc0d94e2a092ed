#include "ui/win32/modal_scope.h"

ModalScope::ModalScope() : active_(GetActiveWindow()), focus_(GetFocus()) {
    EnumThreadWindows(GetCurrentThreadId(), DisableWindow, reinterpret_cast<LPARAM>(this));
}

ModalScope::~ModalScope() {
    for (const HWND window : disabled_)
        EnableWindow(window, TRUE);
    if (active_ && IsWindow(active_)) {
        SetForegroundWindow(active_);
        SetActiveWindow(active_);
    }
    RestoreFocus();
}

BOOL CALLBACK ModalScope::DisableWindow(HWND window, LPARAM scope) {
    if (IsWindowVisible(window) && IsWindowEnabled(window)) {
        EnableWindow(window, FALSE);
        reinterpret_cast<ModalScope*>(scope)->disabled_.push_back(window);
    }
    return TRUE;
}

// Through the dialog manager where the focus was in a dialog, so that the rate box selects
// its whole text again, as it does whenever it gets the focus from the keyboard.
void ModalScope::RestoreFocus() const {
    if (!focus_ || !IsWindow(focus_))
        return;
    const HWND parent = GetParent(focus_);
    if (parent && (GetWindowLongPtrW(focus_, GWL_STYLE) & WS_CHILD)) {
        SendMessageW(parent, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(focus_), TRUE);
        return;
    }
    SetFocus(focus_);
}
