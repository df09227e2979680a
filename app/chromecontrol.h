// app/chromecontrol.h — what the pointer does to the frameless window, without a window: a left press
// away from the edge bands drags the window, one on a band resizes it from that band until the
// release; and whether the window stays on top.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <Qt>

#include <optional>

// What a pointer movement asks of the window.
struct ChromeMove {
    std::optional<Qt::CursorShape> cursor; // the band's cursor; none while a resize holds its band
    std::optional<QPoint> position;        // where the dragged window's frame goes
    std::optional<QRect> geometry;         // the window's rectangle while a band is dragged
};

class ChromeControl
{
public:
    // A left press at global, on a window whose frame stands at framePos and whose geometry is geometry.
    void pressed(const QPoint &global, const QPoint &framePos, const QRect &geometry);
    // The pointer at pos (window coordinates) over a window of size, at global on the screen; leftHeld
    // when the left button alone is down. A resize keeps the window at least minimum.
    ChromeMove moved(const QPoint &pos, const QSize &size, const QPoint &global, bool leftHeld,
                     const QSize &minimum);
    void released();

    // The edge band under the pointer (EdgeArea bits), fixed while a resize lasts.
    int edge() const { return _edge; }
    bool dragging() const { return _dragging; }
    bool resizing() const { return _resizing; }

    // Returns the new state.
    bool toggleAlwaysOnTop() { return _alwaysOnTop = !_alwaysOnTop; }
    bool alwaysOnTop() const { return _alwaysOnTop; }

private:
    int _edge = 0;
    bool _dragging = false;
    QPoint _dragOffset; // the pointer's offset from the frame's corner at the press
    bool _resizing = false;
    QPoint _resizeFrom; // the pointer at the press
    QRect _resizeRect;  // the geometry at the press
    bool _alwaysOnTop = false;
};
