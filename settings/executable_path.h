#pragma once

#include <string>

namespace file_system {

// Full path of the running executable as it was started: through a link, the link's own
// path, so that a link to the program in Veltrane's folder finds the settings file beside
// it, as Windows gives a program the path it was started by. The system's own record of
// the executable only where that path is not known. No length limit.
[[nodiscard]] std::string ExecutablePath();

} // namespace file_system
