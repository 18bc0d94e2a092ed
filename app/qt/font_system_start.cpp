#include "app/qt/font_system_start.h"

#include <cstdlib>
#include <fontconfig/fontconfig.h>
#include <system_error>

namespace {

// The font system reads the environment as it loads, and the environment must not change
// while another thread reads it. Qt's X11 and Wayland platforms (and GTK, under a GTK
// platform theme) take the launcher's startup token out of the environment as the
// application object is made; where a launcher has given one, the loading waits for Qt.
bool EnvironmentWillChange() {
    return std::getenv("DESKTOP_STARTUP_ID") || std::getenv("XDG_ACTIVATION_TOKEN");
}

} // namespace

FontSystemStart::FontSystemStart() {
    if (EnvironmentWillChange())
        return;
    try {
        thread_ = std::thread([] { FcInit(); });
        started_ = true;
    } catch (const std::system_error&) {
        // No thread to be had: Qt loads the configuration when it needs it.
    }
}

void FontSystemStart::Wait() {
    if (thread_.joinable())
        thread_.join();
}
