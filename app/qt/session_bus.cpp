#include "app/qt/session_bus.h"

#include <cstdlib>
#include <string>
#include <sys/stat.h>

namespace session_bus {
namespace {

bool IsSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

// The per-user bus that a systemd session runs, found by the D-Bus library without any
// variable set.
bool UserBusRuns() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime)
        return false;
    struct stat status {};
    return stat((std::string(runtime) + "/bus").c_str(), &status) == 0 && S_ISSOCK(status.st_mode);
}

} // namespace

void StartNone() {
    if (IsSet("DBUS_SESSION_BUS_ADDRESS") || UserBusRuns())
        return;
    // An address of a kind the library does not know: connecting fails at once, and the
    // library starts nothing (an empty value would count as none set).
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
}

} // namespace session_bus
