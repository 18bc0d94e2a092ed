#pragma once

#include "ui/common/form_logic.h"

#include <optional>
#include <string>
#include <utility>

// The window's own logic with plain fields for its controls, as either window drives it:
// the tests raise its events and read what it showed. Its file dialog gives scripted
// answers.
class FormUnderTest : public FormLogic {
public:
    // Creation will look beside `executablePath`; call FormCreate to raise it.
    explicit FormUnderTest(std::string executablePath = {})
        : FormLogic(std::move(executablePath)) {}

    using FormLogic::ButtonPickFileClick;
    using FormLogic::ButtonUpdateClick;
    using FormLogic::FormCreate;
    using FormLogic::FormShow;
    using FormLogic::LoadSettingsFile;
    using FormLogic::SettingsFile;

    std::string status;                          // LabelMessage
    std::optional<bool> updateEnabled;           // ButtonUpdate; unset until the logic sets it
    std::string rate;                            // EditRate's text
    bool rateShown = false;                      // whether the logic ever put a rate into it
    bool rateFocused = false;                    // whether the logic gave it the focus
    std::optional<std::string> nextDialogAnswer; // nullopt: the user cancels
    int dialogRuns = 0;

private:
    void SetStatusText(const std::string& text) override { status = text; }
    void SetUpdateEnabled(bool enabled) override { updateEnabled = enabled; }
    void SetRateText(const std::string& text) override {
        rate = text;
        rateShown = true;
    }
    std::string RateText() const override { return rate; }
    void FocusRateText() override { rateFocused = true; }
    std::optional<std::string> ExecuteOpenDialog() override {
        ++dialogRuns;
        return nextDialogAnswer;
    }
};
