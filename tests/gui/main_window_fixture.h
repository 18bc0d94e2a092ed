#pragma once

#include "ui/qt/form_vat_rate_change.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <memory>

class SettingsFileDialog;

// A window started "beside" an executable in a fresh temporary folder, and ways to reach
// its widgets by their object names.
class MainWindowFixture {
public:
    MainWindowFixture();

    // The folder, ending in '/', where the window looks for its settings file.
    QString Folder() const { return folder_.path() + QLatin1Char('/'); }
    QString PathOf(const QString& name) const { return Folder() + name; }

    void WriteFile(const QString& name, const QByteArray& bytes) const;
    QByteArray ReadFile(const QString& name) const;

    // Creates the window (which looks for the settings file) and shows it, active.
    bool Start();
    TFormVATRateChange& Window() { return *window_; }

    template <typename T> T* Find(const char* name) const {
        return window_->findChild<T*>(QString::fromLatin1(name));
    }
    QLineEdit* EditRate() const { return Find<QLineEdit>("EditRate"); }
    QPushButton* ButtonUpdate() const { return Find<QPushButton>("ButtonUpdate"); }
    QPushButton* ButtonPickFile() const { return Find<QPushButton>("ButtonPickFile"); }
    QLabel* LabelMessage() const { return Find<QLabel>("LabelMessage"); }
    SettingsFileDialog* OpenDialog() const;

private:
    QTemporaryDir folder_;
    std::unique_ptr<TFormVATRateChange> window_;
};

// The status texts that the window shows, as the user reads them (tests/support).
QString FoundText(const QString& path);
QString NotFoundText(const QString& folder);
QString SucceededText();
QString FailedText();
