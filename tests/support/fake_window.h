#pragma once

#include "settings/settings_session.h"

#include <optional>
#include <string>
#include <string_view>

// Either window reduced to plain fields: it does with each outcome of the settings logic
// what both windows do with their controls, and its file dialog gives scripted answers.
class FakeWindow {
public:
    // Creation: looks for the settings file beside `executablePath`.
    void Start(std::string_view executablePath);
    // Takes `path` as Pick File takes the file chosen; true where it was adopted.
    bool Load(const std::string& path);
    // Pick File: runs the dialog, and loads the file chosen unless the user cancels.
    void PickFile();
    // Update: writes the rate box's text into `file`. A failed write throws, as it escapes
    // the window's handler, and leaves the status text as it was.
    void Update(const std::string& file);

    std::string settingsFile;
    std::string status;
    std::optional<bool> updateEnabled;           // unset until the logic sets it
    std::string rate;                            // the rate box's text
    bool rateShown = false;                      // whether the logic ever put a rate into the box
    std::optional<std::string> nextDialogAnswer; // nullopt: the user cancels
    int dialogRuns = 0;

private:
    void Show(const settings_session::Discovery& discovery);
};
