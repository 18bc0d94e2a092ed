#pragma once

#include <QFont>

namespace window_font {

// The font of every text in the window: "MS Sans Serif" at 11 pixels where it is
// installed, otherwise a sans-serif of the same size whose widths keep each text inside
// its box (Liberation Sans, with Arial's metrics).
QFont WindowFont();

} // namespace window_font
