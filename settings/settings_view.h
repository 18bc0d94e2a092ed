#pragma once

#include <string>

// What the settings logic needs of the main window, and nothing more. The real window
// implements it on its widgets; tests implement it on plain fields. The rate is the user's
// text in UTF-8, whatever encoding the file uses (the settings logic converts it); the
// status text holds paths as the file system's bytes.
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
