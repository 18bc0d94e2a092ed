#pragma once

#include <QString>
#include <string_view>

namespace application_title {

// The application's title from its executable's path: the file name after the last '/',
// cut at its first '.', every character after the first in lower case and the first as it
// is. So "/opt/vat-rate-updater" gives "Vat-rate-updater" and "Rate.Tool.bin" gives "Rate".
QString FromExecutablePath(std::string_view executablePath);

} // namespace application_title
