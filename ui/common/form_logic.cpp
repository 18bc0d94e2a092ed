/*
 * Turns window events into calls on settings_session and shows the results through the virtual
 * control setters. Creation and file picking both end in ShowDiscovery, so the status text and the
 * Update button always follow the latest search. SettingsFile carries the path from those handlers
 * to ButtonUpdateClick.
 */
#include "ui/common/form_logic.h"

#include "ui/common/window_texts.h"

#include <utility>

FormLogic::FormLogic(std::string executablePath) : executablePath_(std::move(executablePath)) {}

void FormLogic::FormCreate() {
    const settings_session::Discovery discovery = settings_session::Discover(
        settings_session::FolderOf(executablePath_), settings_session::Look::InFolder);
    SettingsFile = discovery.found ? discovery.file : discovery.folder;
    ShowDiscovery(discovery);
}

void FormLogic::ButtonUpdateClick() {
    const settings_session::UpdateOutcome outcome =
        settings_session::Update(SettingsFile, RateText());
    if (outcome.error)
        throw *outcome.error;
    SetStatusText(window_texts::StatusText(outcome));
}

void FormLogic::FormShow() {
    FocusRateText();
}

void FormLogic::ButtonPickFileClick() {
    if (const std::optional<std::string> chosen = ExecuteOpenDialog())
        LoadSettingsFile(*chosen);
}

bool FormLogic::LoadSettingsFile(const std::string& path) {
    const settings_session::Discovery discovery =
        settings_session::Discover(path, settings_session::Look::AtFile);
    // A failed pick keeps the earlier path, yet ShowDiscovery still disables Update, which stays
    // so until a later search finds a file.
    if (discovery.found)
        SettingsFile = discovery.file;
    ShowDiscovery(discovery);
    return discovery.found;
}

void FormLogic::ShowDiscovery(const settings_session::Discovery& discovery) {
    SetStatusText(window_texts::StatusText(discovery));
    SetUpdateEnabled(discovery.found);
    if (discovery.found)
        SetRateText(discovery.rate);
}
