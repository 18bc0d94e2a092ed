#include "ui/qt/window_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace window_placement {
namespace {

int PlaceAlong(int start, int length, int areaStart, int areaLength) {
    if (length >= areaLength)
        return areaStart;
    return std::clamp(start, areaStart, areaStart + areaLength - length);
}

} // namespace

QPoint PlaceWithin(const QRect& frame, const QRect& available) {
    return {PlaceAlong(frame.left(), frame.width(), available.left(), available.width()),
            PlaceAlong(frame.top(), frame.height(), available.top(), available.height())};
}

void KeepOnScreen(QWidget& window) {
    // A window's position is that of its frame; the frame's size is the window's plus the
    // margins, which stay zero until the window manager has told them.
    const QMargins margins =
        window.windowHandle() ? window.windowHandle()->frameMargins() : QMargins();
    const QRect frame(window.pos(), window.size().grownBy(margins));
    QScreen* screen = QGuiApplication::screenAt(frame.topLeft());
    if (!screen)
        screen = window.screen();
    if (!screen)
        return;
    const QPoint placed = PlaceWithin(frame, screen->availableGeometry());
    if (placed == window.pos())
        return;
    window.move(placed);
    // The window exists by now, and a window that exists moved through the widget is placed
    // by its inside: the window manager then puts the title bar above it, off the screen
    // where the window is moved to the screen's top edge. Placed by its frame's corner, as
    // before it existed, the title bar stays on the screen.
    if (QWindow* handle = window.windowHandle())
        handle->setFramePosition(placed);
}

} // namespace window_placement
