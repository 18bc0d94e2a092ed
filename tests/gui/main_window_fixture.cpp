#include "main_window_fixture.h"

#include "ui/qt/settings_file_dialog.h"
#include "ui/qt/text_bytes.h"

#include <QFile>
#include <QTest>

MainWindowFixture::MainWindowFixture()
    : folder_(QDir::tempPath() + QStringLiteral("/vru-gui-XXXXXX")) {}

void MainWindowFixture::WriteFile(const QString& name, const QByteArray& bytes) const {
    QFile file(PathOf(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write the test file %s", qPrintable(file.fileName()));
}

QByteArray MainWindowFixture::ReadFile(const QString& name) const {
    QFile file(PathOf(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

bool MainWindowFixture::Start() {
    const QString executable = PathOf(QStringLiteral("vat-rate-updater"));
    window_ = std::make_unique<TFormVATRateChange>(text_bytes::PathToBytes(executable));
    window_->show();
    return QTest::qWaitForWindowActive(window_.get());
}

SettingsFileDialog* MainWindowFixture::OpenDialog() const {
    return Find<SettingsFileDialog>("OpenDialog");
}

QString FoundText(const QString& path) {
    return QStringLiteral("Found Veltrane settings file '") + path +
           QStringLiteral("'\nReady to update.");
}

QString NotFoundText(const QString& folder) {
    return QStringLiteral("No Veltrane ini/vlt found at '") + folder +
           QStringLiteral("'\nPlease run this application from the directory that contains "
                          "your Veltrane.ini/Veltrane.vlt, or use the Pick File button above.");
}

QString SucceededText() {
    return QStringLiteral("VAT Rate updated successfully.");
}

QString FailedText() {
    return QStringLiteral("Error updating VAT Rate.\nPlease try again, or update the file "
                          "manually.");
}
