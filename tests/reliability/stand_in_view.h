#pragma once

#include "settings/settings_view.h"

#include <optional>
#include <string>

// The window as the settings logic sees it, reduced to plain fields; the file dialog is
// never run in these tests.
class StandInView : public SettingsView {
public:
    void SetStatusText(const std::string& text) override { status = text; }
    void SetUpdateEnabled(bool enabled) override { updateEnabled = enabled; }
    void SetRateText(const std::string& text) override { rate = text; }
    std::string RateText() const override { return rate.value_or(""); }
    bool ExecuteOpenDialog() override { return false; }
    std::string OpenDialogFileName() const override { return {}; }

    std::string status;
    std::optional<bool> updateEnabled;
    std::optional<std::string> rate;
};
