#pragma once

#include <windows.h>

namespace owner_placement {

// Moves the hidden application window `owner`, which has no size, to the top-left corner
// of `window` (where that is a visible window), so that the file-open dialog it owns,
// which the system places by its owner, opens over the program's window and not in a
// corner of the screen.
void PlaceOver(HWND owner, HWND window);

} // namespace owner_placement
