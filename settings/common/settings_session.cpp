#include "settings/settings_session.h"

#include "settings/common/file_replace.h"
#include "settings/common/file_system.h"
#include "settings/common/stored_value.h"
#include "settings/settings_texts.h"

namespace settings_session {
namespace {

using namespace settings_texts;

Discovery LoadFile(const std::string& candidate) {
    Discovery discovery;
    discovery.folder = file_system::DirectoryPart(candidate);
    const std::optional<std::string> onDisk = file_system::FindFileIgnoringCase(candidate);
    if (!onDisk)
        return discovery;
    discovery.found = true;
    discovery.file = *onDisk;
    // Read once: a settings file may be as large as a disk, and what a caller needs of it
    // is here.
    discovery.stored = rate_file::ReadStoredRate(discovery.file);
    discovery.rate = discovery.stored.value_or(std::string(kDefaultRate));
    // Asked only where nothing was read, so a file with a rate is opened once.
    if (!discovery.stored) {
        if (const std::error_code error = stored_value::OpenFailure(discovery.file))
            discovery.readFailure = file_replace::ReasonOf(std::system_error(error));
    }
    return discovery;
}

} // namespace

Discovery Discover(const std::string& path, Look look) {
    if (look == Look::AtFile)
        return LoadFile(path);
    // Veltrane itself reads the .vlt where both stand.
    Discovery first = LoadFile(path + std::string(kFirstFileName));
    if (first.found)
        return first;
    return LoadFile(path + std::string(kSecondFileName));
}

bool IsUntrustedLink(const std::string& path) {
    return file_replace::UntrustedLink(path).has_value();
}

std::string FolderOf(std::string_view path) {
    return file_system::DirectoryPart(path);
}

UpdateOutcome Update(const std::string& settingsFile, const std::string& rate,
                     UpdateOptions options) {
    UpdateOutcome outcome;
    try {
        outcome.write = options.planOnly
                            ? rate_file::PlanRate(settingsFile, rate)
                            : rate_file::StoreRate(settingsFile, rate, options.describe);
    } catch (const EIniFileException& error) {
        outcome.error = error;
    }
    return outcome;
}

} // namespace settings_session
