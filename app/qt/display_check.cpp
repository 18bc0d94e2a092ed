#include "app/qt/display_check.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {

std::string_view Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// An open connection to the X server that DISPLAY names, or null. A server whose last
// client has just left resets and refuses connections for a moment, so a refusal is tried
// again a few times before it counts.
xcb_connection_t* ConnectToXServer() {
    if (Environment("DISPLAY").empty())
        return nullptr;
    constexpr int kAttempts = 5;
    for (int attempt = 1;; ++attempt) {
        xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(connection) == 0)
            return connection;
        xcb_disconnect(connection);
        if (attempt == kAttempts)
            return nullptr;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

// The compositor's socket: WAYLAND_DISPLAY itself where it is a path, else beside the
// session's runtime files.
std::string WaylandSocketPath() {
    const std::string_view name = Environment("WAYLAND_DISPLAY");
    if (name.empty() || name.front() == '/')
        return std::string(name);
    const std::string_view runtime = Environment("XDG_RUNTIME_DIR");
    return runtime.empty() ? std::string() : std::string(runtime) + '/' + std::string(name);
}

bool WaylandCompositorAnswers() {
    const std::string path = WaylandSocketPath();
    sockaddr_un address{};
    if (path.empty() || path.size() >= sizeof address.sun_path)
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool answers =
        connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return answers;
}

bool PlatformNeedsNoDisplay() {
    const std::string_view platform = Environment("QT_QPA_PLATFORM");
    return !platform.empty() && !platform.starts_with("xcb") && !platform.starts_with("wayland");
}

} // namespace

DisplayCheck::DisplayCheck() {
    if (PlatformNeedsNoDisplay()) {
        reachable_ = true;
        return;
    }
    connection_ = ConnectToXServer();
    reachable_ = connection_ || WaylandCompositorAnswers();
}

void DisplayCheck::Release() {
    if (connection_)
        xcb_disconnect(connection_);
    connection_ = nullptr;
}
