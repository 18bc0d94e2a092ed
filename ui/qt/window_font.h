#pragma once

#include <QFont>
#include <functional>

class QLabel;
class QString;
class QWidget;

namespace window_font {

// The font of every text in the window: "MS Sans Serif" at 11 pixels where it is
// installed, otherwise Liberation Sans (with Arial's widths, for which the layout was
// drawn), otherwise the system's sans-serif font of the same size; at its normal width.
QFont WindowFont();

// Fits `window`'s font to the layout, which was drawn for 13-pixel lines and Arial's
// widths: a font with taller lines is made smaller until its lines are 13 pixels high, then
// it is narrowed step by step until `textsFit` holds. Another sans-serif (DejaVu Sans, Noto
// Sans) would otherwise cut texts or run them into the next control. Stops at the
// narrowest step.
void NarrowUntil(QWidget& window, const std::function<bool()>& textsFit);

// Whether `text`, drawn in `label`'s font and wrapped as the label wraps it, lies wholly
// inside the label's box.
bool TextFits(const QLabel& label, const QString& text);

} // namespace window_font
