#pragma once

#include <vector>
#include <windows.h>

// The error box and the file-open dialog belong to the hidden application window, so
// Windows disables only that window while they are open. For as long as a ModalScope
// lives, every other window of the program is disabled too, so that no handler can start
// meanwhile; afterwards they are enabled again, the window that was active is activated
// and the keyboard focus goes back where it was.
class ModalScope {
public:
    ModalScope();
    ~ModalScope();
    ModalScope(const ModalScope&) = delete;
    ModalScope& operator=(const ModalScope&) = delete;

private:
    static BOOL CALLBACK DisableWindow(HWND window, LPARAM scope);
    void RestoreFocus() const;

    HWND active_;
    HWND focus_;
    std::vector<HWND> disabled_;
};
