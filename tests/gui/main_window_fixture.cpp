/*
 * Gives the window tests a scratch folder and a window that takes it for its executable's folder.
 * Files meant to be found at start must be written before Start, and widgets can be looked up only
 * after it, because the window does not exist until then.
 */
#include "main_window_fixture.h"

#include "status_texts.h"
#include "ui/qt/settings_file_dialog.h"
#include "ui/qt/text_bytes.h"

#include <QFile>
#include <QTest>

MainWindowFixture::MainWindowFixture()
    : folder_(QDir::tempPath() + QStringLiteral("/vru-gui-XXXXXX")) {}

void MainWindowFixture::WriteFile(const QString& name, const QByteArray& bytes) const {
    QFile file(PathOf(name));
    // A short write is fatal too, so no test runs on a truncated file.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write the test file %s", qPrintable(file.fileName()));
}

QByteArray MainWindowFixture::ReadFile(const QString& name) const {
    QFile file(PathOf(name));
    // A file that cannot be opened compares equal to an empty one.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

bool MainWindowFixture::Start() {
    const QString executable = PathOf(QStringLiteral("vat-rate-updater"));
    // The executable itself is never created; its path is enough.
    window_ = std::make_unique<TFormVATRateChange>(text_bytes::PathToBytes(executable));
    window_->show();
    return QTest::qWaitForWindowActive(window_.get());
}

SettingsFileDialog* MainWindowFixture::OpenDialog() const {
    return Find<SettingsFileDialog>("OpenDialog");
}

QString FoundText(const QString& path) {
    return QString::fromStdString(status_texts::Found(path.toStdString()));
}

QString NotFoundText(const QString& folder) {
    return QString::fromStdString(status_texts::NotFound(folder.toStdString()));
}

QString SucceededText() {
    return QString::fromStdString(status_texts::kUpdated);
}

QString FailedText() {
    return QString::fromStdString(status_texts::kUpdateFailed);
}
