#pragma once

#include "settings/settings_view.h"

#include <optional>
#include <string>
#include <vector>

// A stand-in window: plain fields for what the real one shows, and a scripted dialog.
class FakeView : public SettingsView {
public:
    void SetStatusText(const std::string& text) override { status = text; }
    void SetUpdateEnabled(bool enabled) override { updateEnabled = enabled; }
    void SetRateText(const std::string& text) override { rate = text; }
    std::string RateText() const override { return rate; }

    bool ExecuteOpenDialog() override {
        ++dialogRuns;
        if (!nextDialogAnswer)
            return false;
        dialogFileName = *nextDialogAnswer;
        return true;
    }
    std::string OpenDialogFileName() const override { return dialogFileName; }

    std::string status;
    std::optional<bool> updateEnabled; // unset until the logic sets it
    std::string rate;
    std::optional<std::string> nextDialogAnswer; // nullopt: the user cancels
    std::string dialogFileName = "veltrane.vlt";
    int dialogRuns = 0;
};
