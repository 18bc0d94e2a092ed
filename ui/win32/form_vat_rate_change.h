#pragma once

#include "settings/settings_session.h"
#include "ui/win32/screen_reader_notes.h"
#include "ui/win32/settings_file_dialog.h"
#include "ui/win32/window_fonts.h"

#include <exception>
#include <functional>
#include <string>
#include <windows.h>

// The program's one window, a dialog built from its layout resource. It holds the current
// settings file and hands its four events to the settings logic: creation looks for the
// settings file, showing puts the focus into the rate box, Update writes the rate, Pick
// File lets the user choose the file; each handler shows what the settings logic tells it.
// The dialog manager gives Tab, Shift+Tab and Enter their meaning; Escape does nothing, as
// there is no cancel button.
class TFormVATRateChange {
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

    void FormCreate();
    void ButtonUpdateClick();
    void FormShow();
    void ButtonPickFileClick();

    void ShowDiscovery(const settings_session::Discovery& discovery);
    void SetStatusText(const std::string& text);
    void SetUpdateEnabled(bool enabled);
    void SetRateText(const std::string& rate);
    std::string RateText() const;
    bool ExecuteOpenDialog();

    HWND Control(int id) const { return GetDlgItem(handle_, id); }

    const HWND applicationWindow_;
    const std::string executablePath_;
    const ErrorHandler errorHandler_;
    HWND handle_ = nullptr;
    WindowFonts fonts_;
    ScreenReaderNotes notes_;
    SettingsFileDialog OpenDialog;
    std::string SettingsFile;
};
