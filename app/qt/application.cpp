#include "app/qt/application.h"

#include "app/common/error_message.h"
#include "app/qt/application_title.h"
#include "app/qt/error_display.h"
#include "settings/exception.h"
#include "settings/executable_path.h"
#include "ui/qt/application_icon.h"
#include "ui/qt/handler_errors.h"

#include <optional>
#include <string>

namespace {

char* ProgramName(int argc, char** argv) {
    static char fallback[] = "vat-rate-updater";
    return argc > 0 && argv[0] ? argv[0] : fallback;
}

} // namespace

TApplication::TApplication(int argc, char** argv)
    : ProgramNameOnly(ProgramName(argc, argv)), QApplication(qtArgc, qtArgv),
      title_(application_title::FromExecutablePath(file_system::ExecutablePath())) {
    // The window's layout is drawn for group boxes whose caption sits on the frame line,
    // and the classic style draws them so.
    setStyle(QStringLiteral("Windows"));
    setWindowIcon(application_icon::ApplicationIcon());
    handler_errors::SetErrorHandler([this](std::exception_ptr error) { HandleException(error); });
}

TApplication::~TApplication() {
    handler_errors::SetErrorHandler(nullptr);
}

void TApplication::ShowException(const Exception& error) const {
    error_display::Show(title_, error.Message());
}

void TApplication::HandleException(std::exception_ptr error) const {
    // The box runs an event loop of its own, so it is shown after the handler that
    // caught the error has ended.
    const std::optional<std::string> message = error_message::MessageToShow(error);
    if (message)
        error_display::Show(title_, *message);
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    std::exception_ptr error;
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        error = std::current_exception();
    }
    HandleException(error);
    return true;
}
