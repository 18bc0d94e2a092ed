#pragma once

#include <QString>
#include <string_view>

namespace application_title {

// The application's title from its executable's path, by the rule of
// app/common/application_title.h with '/' as the separator and Qt's lower casing, which
// knows every alphabet. So "/opt/vat-rate-updater" gives "vat-rate-updater" (the first
// character keeps its case) and "Rate.Tool.bin" gives "Rate".
QString FromExecutablePath(std::string_view executablePath);

} // namespace application_title
