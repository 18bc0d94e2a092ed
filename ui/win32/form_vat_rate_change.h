#pragma once

#include "ui/common/form_logic.h"
#include "ui/win32/screen_reader_notes.h"
#include "ui/win32/settings_file_dialog.h"
#include "ui/win32/window_fonts.h"

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <windows.h>

// The program's one window, a dialog built from its layout resource. Its handlers are the
// window logic's (FormLogic): this class answers the logic's control operations with the
// dialog's controls, and delivers each event to its handler, with whatever escapes it
// handed to the error handler. The dialog manager gives Tab, Shift+Tab and Enter their
// meaning; Escape does nothing, as there is no cancel button.
class TFormVATRateChange : private FormLogic {
public:
    // Receives every error that escapes a handler of the window.
    using ErrorHandler = std::function<void(std::exception_ptr)>;

    // Builds the window from its layout, owned by the hidden `applicationWindow`, then
    // raises its creation event, which looks for the settings file beside
    // `executablePath`. Throws Exception when the layout cannot be read.
    TFormVATRateChange(HINSTANCE instance, HWND applicationWindow, std::string executablePath,
                       ErrorHandler errorHandler);
    ~TFormVATRateChange();
    TFormVATRateChange(const TFormVATRateChange&) = delete;
    TFormVATRateChange& operator=(const TFormVATRateChange&) = delete;

    HWND Handle() const { return handle_; }

    // Raises the show event, then shows the window with `showCommand` (an SW_ value).
    void Show(int showCommand);

private:
    static INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR HandleMessageSafely(UINT message, WPARAM wParam, LPARAM lParam) noexcept;
    INT_PTR HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void HandleCommand(int id, int notification);
    void ReportSafely(std::exception_ptr error) const noexcept;
    template <class Handler> void RunHandler(Handler handler) noexcept;

    void InitDialog(HWND dialog);
    void DpiChanged(UINT dpi, const RECT& suggested);

    void SetStatusText(const std::string& text) override;
    void SetUpdateEnabled(bool enabled) override;
    void SetRateText(const std::string& rate) override;
    std::string RateText() const override;
    void FocusRateText() override;
    std::optional<std::string> ExecuteOpenDialog() override;

    HWND Control(int id) const { return GetDlgItem(handle_, id); }

    const HWND applicationWindow_;
    const ErrorHandler errorHandler_;
    HWND handle_ = nullptr;
    WindowFonts fonts_;
    ScreenReaderNotes notes_;
    SettingsFileDialog OpenDialog;
};
