// The entry routine: creates the window, shows it as the launcher asks and runs until it is
// closed. The program ignores its command line and exits with code 0 on every path.
#include "app/win32/application.h"
#include "settings/exception.h"
#include "settings/executable_path.h"
#include "ui/win32/form_vat_rate_change.h"

#include <commctrl.h>

namespace {

void RunProgram(TApplication& application, HINSTANCE instance, int showCommand) {
    try {
        TFormVATRateChange window(
            instance, application.Handle(), file_system::ExecutablePath(),
            [&application](std::exception_ptr error) { application.HandleException(error); });
        application.Run(window, showCommand);
    } catch (const Exception& error) {
        // Errors outside any event handler, such as a layout that cannot be read.
        application.ShowException(error);
    } catch (...) {
        application.ShowException(Exception(""));
    }
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
    // The buttons, the rate box and the labels in the look of the system (common controls,
    // version 6, which the manifest asks for).
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    try {
        TApplication application(instance);
        RunProgram(application, instance, showCommand);
    } catch (...) {
        // Without its application window the program has nowhere to show an error.
    }
    return 0;
}
