#pragma once

#include <string>

// What the settings logic needs of the main window, and nothing more. The real window
// implements it on its widgets; tests implement it on plain fields. All text is bytes
// as they stand in the file or the path (UTF-8 in practice).
class SettingsView {
public:
    virtual ~SettingsView() = default;

    virtual void SetStatusText(const std::string& text) = 0;
    virtual void SetUpdateEnabled(bool enabled) = 0;
    virtual void SetRateText(const std::string& rate) = 0;
    virtual std::string RateText() const = 0;

    // Runs the settings-file dialog; true only when the user confirmed an existing file.
    virtual bool ExecuteOpenDialog() = 0;
    // The full path chosen in the last confirmed run of the dialog.
    virtual std::string OpenDialogFileName() const = 0;

protected:
    SettingsView() = default;
    SettingsView(const SettingsView&) = default;
    SettingsView& operator=(const SettingsView&) = default;
};
