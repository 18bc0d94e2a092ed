#include "app/win32/application.h"

#include "app/common/application_title.h"
#include "app/common/error_message.h"
#include "app/win32/error_display.h"
#include "settings/exception.h"
#include "settings/executable_path.h"
#include "ui/win32/form_vat_rate_change.h"
#include "ui/win32/text_utf16.h"

#include <optional>

namespace {

constexpr wchar_t kWindowClass[] = L"VatRateUpdaterApplication";

// The title's lower casing by the system's own rules, which know every alphabet.
std::string WindowsLowerCase(std::string_view text) {
    std::wstring wide = text_utf16::ToUtf16(text);
    if (!wide.empty())
        CharLowerBuffW(wide.data(), static_cast<DWORD>(wide.size()));
    return text_utf16::ToUtf8(wide);
}

std::wstring TitleOfThisProgram() {
    return text_utf16::ToUtf16(application_title::FromExecutablePath(
        file_system::ExecutablePath(), application_title::kWindowsSeparators, WindowsLowerCase));
}

HICON LoadIconOfSize(HINSTANCE instance, int sizeMetric) {
    const int size = GetSystemMetrics(sizeMetric);
    return static_cast<HICON>(
        LoadImageW(instance, L"MAINICON", IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
}

// The launcher's show command as the main window takes it.
int MainWindowShowCommand(int showCommand) {
    if (showCommand == SW_SHOWMAXIMIZED)
        return SW_SHOWMAXIMIZED;
    if (showCommand == SW_SHOWMINNOACTIVE)
        return SW_SHOWMINNOACTIVE;
    return SW_SHOWNORMAL;
}

} // namespace

TApplication::TApplication(HINSTANCE instance)
    : title_(TitleOfThisProgram()), icon_(LoadIconOfSize(instance, SM_CXICON)),
      smallIcon_(LoadIconOfSize(instance, SM_CXSMICON)) {
    RegisterWindowClass(instance, icon_, smallIcon_);
    // Never shown: it only bears the title and owns the boxes.
    window_ = CreateWindowExW(0, kWindowClass, title_.c_str(), WS_OVERLAPPED | WS_CAPTION, 0, 0, 0,
                              0, nullptr, nullptr, instance, nullptr);
    if (!window_)
        throw Exception("The application window could not be created");
}

TApplication::~TApplication() {
    DestroyWindow(window_);
    DestroyIcon(icon_);
    DestroyIcon(smallIcon_);
}

// The icons come with the class: set on the window, each would reach the window system
// anew, which under Wine costs milliseconds at every start.
void TApplication::RegisterWindowClass(HINSTANCE instance, HICON icon, HICON smallIcon) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = kWindowClass;
    windowClass.hIcon = icon;
    windowClass.hIconSm = smallIcon;
    RegisterClassExW(&windowClass);
}

void TApplication::Run(TFormVATRateChange& form, int showCommand) const {
    // The window has no icon of its own: it shows the application's.
    SendMessageW(form.Handle(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
    SendMessageW(form.Handle(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon_));
    form.Show(MainWindowShowCommand(showCommand));
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        // The dialog manager turns Tab, Enter and Escape into actions on the controls.
        if (IsDialogMessageW(form.Handle(), &message))
            continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

void TApplication::HandleException(std::exception_ptr error) const {
    const std::optional<std::string> message = error_message::MessageToShow(error);
    if (message)
        error_display::Show(window_, title_, *message);
}

void TApplication::ShowException(const Exception& error) const {
    error_display::Show(window_, title_, error.Message());
}
