#pragma once

#include "settings/settings_session.h"

#include <optional>
#include <string>

// What the program's one window does with its events, on any toolkit: creation looks for
// the settings file beside the executable, showing puts the focus into the rate box, Update
// writes the rate, Pick File lets the user choose the file; each handler shows what the
// settings logic tells it. The window derives from it and answers the few control
// operations below with its toolkit's setters, and delivers each event to its handler,
// reporting whatever escapes it. It holds the one state kept between events, SettingsFile.
class FormLogic {
public:
    FormLogic(const FormLogic&) = delete;
    FormLogic& operator=(const FormLogic&) = delete;

protected:
    // Creation will look beside `executablePath`.
    explicit FormLogic(std::string executablePath);
    virtual ~FormLogic() = default;

    // Looks beside the executable; where nothing is found, the folder stands for the file.
    void FormCreate();
    // Writes the rate box's text into SettingsFile. A failed write escapes, to the error box,
    // and leaves the status text as it was.
    void ButtonUpdateClick();
    void FormShow();
    // Runs the file-open dialog; a cancelled dialog changes nothing.
    void ButtonPickFileClick();
    // Adopts `path` as SettingsFile and shows its rate where it is a settings file; else
    // tells so, and keeps the file adopted before. True where it was adopted.
    bool LoadSettingsFile(const std::string& path);

    // The current settings file: empty until FormCreate, then the executable's folder until
    // a file is adopted.
    std::string SettingsFile;

    // The controls as the handlers use them, their texts in UTF-8.
    virtual void SetStatusText(const std::string& text) = 0; // LabelMessage
    virtual void SetUpdateEnabled(bool enabled) = 0;         // ButtonUpdate
    virtual void SetRateText(const std::string& rate) = 0;   // EditRate
    virtual std::string RateText() const = 0;                // EditRate
    // Gives EditRate the keyboard focus, with its whole text selected.
    virtual void FocusRateText() = 0;
    // Runs OpenDialog: the file chosen, nullopt where the user cancelled.
    virtual std::optional<std::string> ExecuteOpenDialog() = 0;

private:
    // Update is enabled only with a settings file; the rate box keeps its text where none is.
    void ShowDiscovery(const settings_session::Discovery& discovery);

    const std::string executablePath_;
};
