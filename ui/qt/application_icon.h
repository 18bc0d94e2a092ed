#pragma once

#include <QIcon>

namespace application_icon {

// The program's own icon, for its windows and its task-bar entry, in every size it ships.
QIcon ApplicationIcon();

} // namespace application_icon
