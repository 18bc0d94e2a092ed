#include "cli/settings_location.h"

#include "cli/native_path.h"
#include "settings/common/file_replace.h"
#include "settings/settings_session.h"
#include "settings/settings_texts.h"
#include "settings/settings_view.h"

#include <filesystem>
#include <system_error>

namespace settings_location {
namespace {

using namespace settings_texts;

// The window's settings logic reports through its view; this one keeps what it is told,
// so that the discovery runs exactly the window's code.
class RecordingView : public SettingsView {
public:
    void SetStatusText(const std::string& text) override { status = text; }
    void SetUpdateEnabled(bool) override {}
    void SetRateText(const std::string& text) override { rate = text; }
    std::string RateText() const override { return rate; }
    bool ExecuteOpenDialog() override { return false; }
    std::string OpenDialogFileName() const override { return {}; }

    std::string status;
    std::string rate;
};

constexpr char kSeparator = static_cast<char>(std::filesystem::path::preferred_separator);

bool EndsInSeparator(const std::string& path) {
    return !path.empty() && (path.back() == '/' || path.back() == kSeparator);
}

// The window's status texts speak of its Pick File button on their second line; a
// command line has none, so only the first line, which names the place, is kept.
std::string FirstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

Location Outcome(bool found, const RecordingView& view, const std::string& settingsFile) {
    if (!found)
        return {Kind::NotFound, {}, {}, FirstLine(view.status)};
    return {Kind::Found, settingsFile, view.rate, {}};
}

// The file named, as the window takes the one chosen with Pick File.
Location LoadFile(const std::string& path) {
    RecordingView view;
    std::string settingsFile;
    const bool found = settings_session::LoadSettingsFile(view, settingsFile, path);
    return Outcome(found, view, settingsFile);
}

// A name that is not on disk as written may be there in other letter case, as a file
// copied from Windows often is; the message names the path as given.
Location LoadFileInOtherCase(const std::string& path) {
    Location location = LoadFile(path);
    if (location.kind == Kind::NotFound)
        location.message = std::string(kNotFoundBefore) + path + "'";
    return location;
}

// The folder searched as the window searches its own; `folder` ends in a separator.
Location SearchFolder(const std::string& folder) {
    RecordingView view;
    std::string settingsFile;
    const bool found = settings_session::LoadSettingsFile(view, settingsFile,
                                                          folder + std::string(kFirstFileName)) ||
                       settings_session::LoadSettingsFile(view, settingsFile,
                                                          folder + std::string(kSecondFileName));
    return Outcome(found, view, settingsFile);
}

} // namespace

Location Locate(const std::optional<std::string>& path) {
    if (!path)
        return SearchFolder(std::string(".") + kSeparator);
    // Another user's link is not followed even to see what it leads to, a file or a
    // folder: it stands for a settings file, which reads as nothing and is not written.
    if (file_replace::UntrustedLink(*path))
        return LoadFile(*path);
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(NativePath(*path), error);
    switch (status.type()) {
    case std::filesystem::file_type::regular:
        return LoadFile(*path);
    case std::filesystem::file_type::directory:
        return SearchFolder(EndsInSeparator(*path) ? *path : *path + kSeparator);
    case std::filesystem::file_type::not_found:
        return LoadFileInOtherCase(*path);
    case std::filesystem::file_type::none:
        return {Kind::NotFound,
                {},
                {},
                std::string(kNotFoundBefore) + *path + "' (" + error.message() + ")"};
    default:
        return {Kind::NotFileOrFolder, {}, {}, "'" + *path + "' is neither a file nor a folder"};
    }
}

} // namespace settings_location
