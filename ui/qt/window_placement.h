#pragma once

#include <QPoint>
#include <QRect>

class QWidget;

// Where a top-level window opens: at its stored position where the whole window fits on the
// screen; otherwise moved onto it. At a high display scaling the stored position, given for
// 96 pixels per inch, can lie partly or wholly past the screen's edge.
namespace window_placement {

// The top-left corner for `frame` (the window with its frame, at the position it would take)
// such that it lies wholly inside `available`: unchanged where it already does, otherwise
// moved no further than needed; a frame larger than the area starts at the area's corner.
QPoint PlaceWithin(const QRect& frame, const QRect& available);

// Moves `window` so that it and its frame, as far as the window system has told it, lie on
// the available area (without task bars and docks) of the screen at its position. Where the
// window is larger than that area, its frame's top-left corner, and so its title bar, is
// kept at the area's corner.
void KeepOnScreen(QWidget& window);

} // namespace window_placement
