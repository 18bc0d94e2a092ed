#pragma once

#include "ui/win32/window_fonts.h"

#include <windows.h>

// The main window's geometry in pixels at 96 DPI, which dialog units cannot express
// exactly (they follow the font's average width), applied at the window's DPI.
namespace window_layout {

// Places and sizes every component of `dialog` at `dpi` and gives it its font; labels that
// size themselves to their text are fitted to it.
void PlaceControls(HWND dialog, UINT dpi, const WindowFonts& fonts);

// Sizes `dialog` to its client area at `dpi` and puts it at its stored place, moved as
// little as needed to keep it whole on the monitor's work area.
void PlaceWindow(HWND dialog, UINT dpi);

} // namespace window_layout
