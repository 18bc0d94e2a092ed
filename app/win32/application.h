#pragma once

#include <exception>
#include <string>
#include <windows.h>

class Exception;
class TFormVATRateChange;

// The application object: the hidden application window, which bears the title (from the
// executable's name), owns the error boxes and the file-open dialog, and carries the icon;
// the message loop; and the common error handler, which shows every error that escapes a
// handler of the window, except a silent abort (EAbort), in the error box.
class TApplication {
public:
    // Creates the hidden application window; throws Exception where it cannot.
    explicit TApplication(HINSTANCE instance);
    ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    // The hidden application window.
    HWND Handle() const { return window_; }

    // Shows `form` as the launcher's `showCommand` asks (3 maximised, 7 minimised to the
    // task bar, anything else normally) and runs the message loop until it is closed.
    void Run(TFormVATRateChange& form, int showCommand) const;

    // The common error handler: drops a silent abort and shows any other error; an error
    // that carries no message of ours (not a std::exception) shows as an empty box.
    void HandleException(std::exception_ptr error) const;

    // Shows `error` in the error box, whatever its class: an abort is shown too.
    void ShowException(const Exception& error) const;

private:
    static void RegisterWindowClass(HINSTANCE instance, HICON icon, HICON smallIcon);

    std::wstring title_;
    HICON icon_;
    HICON smallIcon_;
    HWND window_;
};
