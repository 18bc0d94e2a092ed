#include "ui/win32/form_vat_rate_change.h"

#include "settings/exception.h"
#include "ui/common/handler_run.h"
#include "ui/win32/dpi.h"
#include "ui/win32/form_vat_rate_change_ids.h"
#include "ui/win32/modal_scope.h"
#include "ui/win32/owner_placement.h"
#include "ui/win32/text_utf16.h"
#include "ui/win32/window_layout.h"

#include <utility>

namespace {

// The text of a control, whatever its length.
std::wstring WindowText(HWND control) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
    const int length = GetWindowTextW(control, text.data(), static_cast<int>(text.size()));
    text.resize(static_cast<std::size_t>(length));
    return text;
}

} // namespace

TFormVATRateChange::TFormVATRateChange(HINSTANCE instance, HWND applicationWindow,
                                       std::string executablePath, ErrorHandler errorHandler)
    : FormLogic(std::move(executablePath)), applicationWindow_(applicationWindow),
      errorHandler_(std::move(errorHandler)) {
    CreateDialogParamW(instance, MAKEINTRESOURCEW(IDD_FormVATRateChange), applicationWindow,
                       DialogProc, reinterpret_cast<LPARAM>(this));
    if (!handle_)
        throw Exception("The main window's layout could not be read");
    RunHandler([this] { FormCreate(); });
}

TFormVATRateChange::~TFormVATRateChange() {
    if (handle_)
        DestroyWindow(handle_);
}

void TFormVATRateChange::Show(int showCommand) {
    RunHandler([this] { FormShow(); });
    ShowWindow(handle_, showCommand);
    UpdateWindow(handle_);
    // A screen reader reads the rate box, which has the focus; whether a settings file was
    // found it learns from the status text, after that.
    ScreenReaderNotes::AnnounceChange(Control(IDC_LabelMessage));
}

INT_PTR CALLBACK TFormVATRateChange::DialogProc(HWND dialog, UINT message, WPARAM wParam,
                                                LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        reinterpret_cast<TFormVATRateChange*>(lParam)->handle_ = dialog;
    }
    auto* form = reinterpret_cast<TFormVATRateChange*>(GetWindowLongPtrW(dialog, DWLP_USER));
    if (!form)
        return FALSE;
    if (message == WM_NCDESTROY)
        form->handle_ = nullptr;
    return form->HandleMessageSafely(message, wParam, lParam);
}

// No C++ error may unwind through the system's frames: whatever escapes the handling of a
// message goes to the common error handler here, and the message counts as handled.
INT_PTR TFormVATRateChange::HandleMessageSafely(UINT message, WPARAM wParam,
                                                LPARAM lParam) noexcept {
    INT_PTR result = TRUE;
    RunHandler([&] { result = HandleMessage(message, wParam, lParam); });
    return result;
}

INT_PTR TFormVATRateChange::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        InitDialog(handle_);
        // The show event puts the focus into the rate box.
        return FALSE;
    case WM_COMMAND:
        HandleCommand(LOWORD(wParam), HIWORD(wParam));
        return TRUE;
    case WM_CLOSE:
        // The main window closes by ending the program; it is destroyed afterwards.
        PostQuitMessage(0);
        return TRUE;
    case WM_ENDSESSION:
        if (wParam)
            PostQuitMessage(0);
        return TRUE;
    case WM_GETOBJECT:
        // An accessibility client asks for the window's objects; the system answers.
        notes_.WriteOnce();
        return FALSE;
    case WM_DPICHANGED:
        DpiChanged(LOWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
        return TRUE;
    default:
        return FALSE;
    }
}

void TFormVATRateChange::HandleCommand(int id, int notification) {
    if (notification != BN_CLICKED)
        return;
    // Escape sends IDCANCEL, which nothing answers: there is no cancel button.
    if (id == IDC_ButtonUpdate)
        ButtonUpdateClick();
    else if (id == IDC_ButtonPickFile)
        ButtonPickFileClick();
}

void TFormVATRateChange::ReportSafely(std::exception_ptr error) const noexcept {
    try {
        errorHandler_(error);
    } catch (...) {
        // Showing the error failed too (no memory left for the box); the program goes on.
    }
}

// Every event of the window runs through here: those the dialog procedure receives, and
// creation and showing, which are raised outside it.
template <class Handler> void TFormVATRateChange::RunHandler(Handler handler) noexcept {
    handler_run::RunReporting(handler, [this](std::exception_ptr error) { ReportSafely(error); });
}

void TFormVATRateChange::InitDialog(HWND dialog) {
    dpi::KeepDialogFromRescaling(dialog);
    const UINT dpi = dpi::ForWindow(dialog);
    fonts_.Create(dpi);
    window_layout::PlaceControls(dialog, dpi, fonts_);
    window_layout::PlaceWindow(dialog, dpi);
    // Enter clicks Update wherever the focus is not on a button, and does nothing while
    // Update is disabled.
    SendMessageW(dialog, DM_SETDEFID, IDC_ButtonUpdate, 0);
    // The rate box takes any length of text.
    SendMessageW(Control(IDC_EditRate), EM_SETLIMITTEXT, 0, 0);
    notes_.Watch(Control(IDC_EditRate), Control(IDC_Label3), Control(IDC_Label4),
                 Control(IDC_LabelMessage));
}

void TFormVATRateChange::DpiChanged(UINT dpi, const RECT& suggested) {
    fonts_.Create(dpi);
    window_layout::PlaceControls(handle_, dpi, fonts_);
    SetWindowPos(handle_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

// Through the dialog manager, which also selects the rate box's whole text.
void TFormVATRateChange::FocusRateText() {
    SendMessageW(handle_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Control(IDC_EditRate)), TRUE);
}

// Spoken as it changes, while the focus stays where it is (in the rate box after Update).
// Before the window is shown, screen readers have nothing to hear yet: Show() speaks the
// status it holds then.
void TFormVATRateChange::SetStatusText(const std::string& text) {
    const HWND status = Control(IDC_LabelMessage);
    SetWindowTextW(status, text_utf16::ToUtf16(text).c_str());
    if (IsWindowVisible(handle_))
        ScreenReaderNotes::AnnounceChange(status);
}

void TFormVATRateChange::SetUpdateEnabled(bool enabled) {
    EnableWindow(Control(IDC_ButtonUpdate), enabled ? TRUE : FALSE);
}

void TFormVATRateChange::SetRateText(const std::string& rate) {
    SetWindowTextW(Control(IDC_EditRate), text_utf16::RateToUtf16(rate).c_str());
}

std::string TFormVATRateChange::RateText() const {
    return text_utf16::ToUtf8(WindowText(Control(IDC_EditRate)));
}

std::optional<std::string> TFormVATRateChange::ExecuteOpenDialog() {
    owner_placement::PlaceOver(applicationWindow_, handle_);
    const ModalScope modal;
    if (!OpenDialog.Execute(applicationWindow_))
        return std::nullopt;
    return text_utf16::ToUtf8(OpenDialog.FileName());
}
