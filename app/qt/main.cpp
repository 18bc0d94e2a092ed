// The entry routine: creates the window, shows it and runs until it is closed. The program
// ignores its command line and exits with code 0 on every path.
#include "app/qt/application.h"
#include "settings/exception.h"
#include "ui/qt/form_vat_rate_change.h"

int main(int argc, char* argv[]) {
    TApplication application(argc, argv);
    try {
        TFormVATRateChange window;
        window.show();
        TApplication::exec();
    } catch (const Exception& error) {
        // Errors outside any event handler, such as a window that cannot be built.
        application.ShowException(error);
    } catch (...) {
        application.ShowException(Exception(""));
    }
    return 0;
}
