#pragma once

#include "settings/settings_session.h"
#include "ui_form_vat_rate_change.h"

#include <QWidget>
#include <string>

class QFocusEvent;
class QKeyEvent;
class SettingsFileDialog;

// The program's one window. It holds the widgets of its layout and the current settings
// file, and hands its four events to the settings logic: creation looks for the settings
// file, showing puts the focus into the rate box, Update writes the rate, Pick File lets
// the user choose the file; each handler shows what the settings logic tells it. The layout
// file binds each event to its handler by name.
class TFormVATRateChange : public QWidget, private Ui::TFormVATRateChange {
    Q_OBJECT

public:
    // Builds the window from its layout, then raises its creation event, whose handler
    // looks for the settings file beside the running executable.
    explicit TFormVATRateChange(QWidget* parent = nullptr);

    // The same, looking beside `executablePath` instead of the running executable.
    explicit TFormVATRateChange(std::string executablePath, QWidget* parent = nullptr);

Q_SIGNALS:
    // Raised once, when construction has finished.
    void OnCreate();
    // Raised each time the window is about to become visible.
    void OnShow();

private Q_SLOTS:
    void FormCreate();
    void ButtonUpdateClick();
    void FormShow();
    void ButtonPickFileClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowDiscovery(const settings_session::Discovery& discovery);
    void SetStatusText(const std::string& text);
    void SetUpdateEnabled(bool enabled);
    void SetRateText(const std::string& rate);
    std::string RateText() const;

    void SetUpWindow();
    void RaiseCreateEvent();
    bool HandleRateKey(const QKeyEvent& event);
    void HandleRateFocus(const QFocusEvent& event);
    void SelectRate();
    void ShowDefaultButton();
    bool TextsFit() const;

    SettingsFileDialog* OpenDialog;
    const std::string executablePath_;
    std::string SettingsFile;
};
