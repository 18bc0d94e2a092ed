#pragma once

#include "settings/settings_view.h"

#include <string>
#include <string_view>

// The window's settings logic: which file it edits and what it does on each event. The
// window keeps `settingsFile` (empty until discovery) and passes it in; only the
// discovery and the load change it.
namespace settings_session {

// Looks beside the executable for the settings file, the .vlt before the .ini, and loads
// the first one found; otherwise reports that none was found and disables Update.
void DiscoverSettingsFile(SettingsView& view, std::string& settingsFile,
                          std::string_view executablePath);

// Adopts and loads `candidate` when it exists and reports so; otherwise reports the
// candidate's directory as holding no settings file. True when the file was adopted.
bool LoadSettingsFile(SettingsView& view, std::string& settingsFile, std::string candidate);

// Runs the dialog and loads the chosen file; a cancelled dialog changes nothing.
void PickSettingsFile(SettingsView& view, std::string& settingsFile);

// Writes the rate box's text into the settings file, reads it back and reports whether it
// came back byte for byte. A failed write throws EIniFileException and leaves the status
// text as it was.
void UpdateRate(SettingsView& view, const std::string& settingsFile);

} // namespace settings_session
