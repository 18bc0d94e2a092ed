#include "app/qt/error_display.h"

#include "ui/qt/text_bytes.h"

#include <QApplication>
#include <QMessageBox>

namespace error_display {
namespace {

Presenter& CurrentPresenter() {
    static Presenter presenter;
    return presenter;
}

void ShowBox(const QString& caption, const QString& text) {
    // Centred over the window in use, if any; modal to every window of the program.
    QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

} // namespace

void Show(const QString& title, const std::string& message) {
    const QString text = text_bytes::ToText(WithFinalPeriod(message));
    if (CurrentPresenter()) {
        CurrentPresenter()(title, text);
        return;
    }
    ShowBox(title, text);
}

void SetPresenter(Presenter presenter) {
    CurrentPresenter() = std::move(presenter);
}

} // namespace error_display
