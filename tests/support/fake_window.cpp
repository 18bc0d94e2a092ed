/*
 * Passes each outcome of settings_session to plain fields through Show, as Start and Load both do
 * after a discovery. A failed discovery disables the update but leaves the rate as it was.
 */
#include "fake_window.h"

void FakeWindow::Start(std::string_view executablePath) {
    const settings_session::Discovery discovery = settings_session::Discover(
        settings_session::FolderOf(executablePath), settings_session::Look::InFolder);
    // With nothing found, the folder itself stands in as the settings file.
    settingsFile = discovery.found ? discovery.file : discovery.folder;
    Show(discovery);
}

bool FakeWindow::Load(const std::string& path) {
    const settings_session::Discovery discovery =
        settings_session::Discover(path, settings_session::Look::AtFile);
    // Unlike Start, a failed load keeps the file adopted earlier.
    if (discovery.found)
        settingsFile = discovery.file;
    Show(discovery);
    return discovery.found;
}

void FakeWindow::PickFile() {
    ++dialogRuns;
    if (nextDialogAnswer)
        Load(*nextDialogAnswer);
}

void FakeWindow::Update(const std::string& file) {
    const settings_session::UpdateOutcome outcome = settings_session::Update(file, rate);
    // Thrown before the status is assigned, so the old text stays.
    if (outcome.error)
        throw *outcome.error;
    status = settings_session::StatusText(outcome);
}

void FakeWindow::Show(const settings_session::Discovery& discovery) {
    status = settings_session::StatusText(discovery);
    updateEnabled = discovery.found;
    if (!discovery.found)
        return;
    rate = discovery.rate;
    rateShown = true;
}
