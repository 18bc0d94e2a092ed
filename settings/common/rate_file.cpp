#include "settings/rate_file.h"

#include "settings/ini_file.h"
#include "settings/settings_texts.h"

namespace rate_file {

using namespace settings_texts;

std::string ReadRate(const std::string& settingsFile) {
    const TIniFile ini(settingsFile);
    return ini.ReadString(kSection, kRateKey, kDefaultRate);
}

bool WriteRate(const std::string& settingsFile, const std::string& rate) {
    TIniFile ini(settingsFile);
    ini.WriteString(kSection, kRateKey, rate);
    return ini.ReadString(kSection, kRateKey, "") == rate;
}

} // namespace rate_file
