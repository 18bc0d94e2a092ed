/*
 * Shows an error in the system's message box, with its texts in UTF-16.
 */
#include "app/win32/error_display.h"

#include "app/common/error_message.h"
#include "ui/win32/modal_scope.h"
#include "ui/win32/text_utf16.h"

namespace error_display {

void Show(HWND owner, const std::wstring& title, const std::string& message) {
    const std::wstring text = text_utf16::ToUtf16(error_message::WithFinalPeriod(message));
    // MessageBoxW disables only its owner, so this is held until the box closes.
    const ModalScope modal;
    MessageBoxW(owner, text.c_str(), title.c_str(), MB_OK | MB_ICONERROR);
}

} // namespace error_display
