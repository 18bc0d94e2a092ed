#include "settings/settings_session.h"

#include "settings/common/file_system.h"
#include "settings/rate_file.h"
#include "settings/settings_texts.h"

#include <optional>

namespace settings_session {
namespace {

using namespace settings_texts;

std::string Report(std::string_view before, std::string_view path, std::string_view after) {
    std::string text;
    text.reserve(before.size() + path.size() + after.size());
    text.append(before).append(path).append(after);
    return text;
}

} // namespace

void DiscoverSettingsFile(SettingsView& view, std::string& settingsFile,
                          std::string_view executablePath) {
    settingsFile = file_system::DirectoryPart(executablePath);
    const std::string directory = settingsFile;
    if (LoadSettingsFile(view, settingsFile, directory + std::string(kFirstFileName)))
        return;
    LoadSettingsFile(view, settingsFile, directory + std::string(kSecondFileName));
}

bool LoadSettingsFile(SettingsView& view, std::string& settingsFile, std::string candidate) {
    const std::optional<std::string> onDisk = file_system::FindFileIgnoringCase(candidate);
    if (!onDisk) {
        view.SetStatusText(
            Report(kNotFoundBefore, file_system::DirectoryPart(candidate), kNotFoundAfter));
        view.SetUpdateEnabled(false);
        return false;
    }
    settingsFile = *onDisk;
    view.SetStatusText(Report(kFoundBefore, settingsFile, kFoundAfter));
    view.SetUpdateEnabled(true);
    view.SetRateText(rate_file::ReadRate(settingsFile));
    return true;
}

void PickSettingsFile(SettingsView& view, std::string& settingsFile) {
    if (!view.ExecuteOpenDialog())
        return;
    LoadSettingsFile(view, settingsFile, view.OpenDialogFileName());
}

void UpdateRate(SettingsView& view, const std::string& settingsFile) {
    const bool cameBack = rate_file::WriteRate(settingsFile, view.RateText());
    view.SetStatusText(std::string(cameBack ? kUpdateSucceeded : kUpdateFailed));
}

} // namespace settings_session
