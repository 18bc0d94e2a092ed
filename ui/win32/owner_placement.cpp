/*
 * Aligns one top-level window with another's top-left screen corner, leaving its size, stacking
 * order and activation alone.
 */
#include "ui/win32/owner_placement.h"

namespace owner_placement {

void PlaceOver(HWND owner, HWND window) {
    RECT rect{};
    if (!owner || !window || !IsWindowVisible(window) || !GetWindowRect(window, &rect))
        return;
    SetWindowPos(owner, nullptr, rect.left, rect.top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace owner_placement
