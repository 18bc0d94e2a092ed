#pragma once

#include <windows.h>

// The screen resolution a window is drawn for. The program declares itself aware of each
// monitor's DPI, so it scales its own layout, which is given in pixels at 96 DPI.
namespace dpi {

inline constexpr UINT kLayoutDpi = 96;

// The DPI of the monitor that shows `window` (the system's DPI where Windows is older than
// Windows 10, version 1607).
UINT ForWindow(HWND window);

// `pixels` at 96 DPI, scaled to `dpi`.
int Scale(int pixels, UINT dpi);

// The window rectangle, at the origin, of a window with `style` and `exStyle` whose client
// area is `width` by `height` pixels at `dpi`.
RECT WindowRectForClient(int width, int height, DWORD style, DWORD exStyle, UINT dpi);

// Stops the dialog manager from rescaling `dialog` on a DPI change (Windows 10, version
// 1703 and later): the window lays itself out from its pixel table instead.
void KeepDialogFromRescaling(HWND dialog);

} // namespace dpi
