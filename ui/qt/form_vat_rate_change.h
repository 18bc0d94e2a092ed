#pragma once

#include "ui/common/form_logic.h"
#include "ui_form_vat_rate_change.h"

#include <QWidget>
#include <optional>
#include <string>

class QFocusEvent;
class QKeyEvent;
class SettingsFileDialog;

// The program's one window on Qt Widgets. Its handlers are the window logic's (FormLogic):
// this class holds the widgets of its layout, answers the logic's control operations with
// them, and delivers each event to its handler, with whatever escapes it reported to the
// error box.
class TFormVATRateChange : public QWidget, private Ui::TFormVATRateChange, private FormLogic {
    Q_OBJECT

public:
    // Builds the window from its layout, then raises its creation event, whose handler
    // looks for the settings file beside the running executable.
    explicit TFormVATRateChange(QWidget* parent = nullptr);

    // The same, looking beside `executablePath` instead of the running executable.
    explicit TFormVATRateChange(std::string executablePath, QWidget* parent = nullptr);

private Q_SLOTS:
    // The buttons' events, bound to them by name in the layout.
    void ButtonUpdateClick();
    void ButtonPickFileClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetStatusText(const std::string& text) override;
    void SetUpdateEnabled(bool enabled) override;
    void SetRateText(const std::string& rate) override;
    std::string RateText() const override;
    void FocusRateText() override;
    std::optional<std::string> ExecuteOpenDialog() override;

    void SetUpWindow();
    bool HandleRateKey(const QKeyEvent& event);
    void HandleRateFocus(const QFocusEvent& event);
    void SelectRate();
    void ShowDefaultButton();
    bool TextsFit() const;

    SettingsFileDialog* OpenDialog;
};
