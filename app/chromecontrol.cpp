// app/chromecontrol.cpp — dragging, edge resizing and always-on-top of the frameless window.
#include "app/chromecontrol.h"
#include "app/chromegeometry.h"

// A press starts a drag or a resize according to the band found by the last move, so moves must
// come before it. Each later result is computed from the values stored at the press, not from the
// previous step, so clamping at the minimum size does not add up.
void ChromeControl::pressed(const QPoint &global, const QPoint &framePos, const QRect &geometry)
{
    if (_edge == NoEdge) {
        _dragging = true;
        _dragOffset = global - framePos;
    } else if (!_resizing) {
        _resizing = true;
        _resizeFrom = global;
        _resizeRect = geometry;
    }
}

ChromeMove ChromeControl::moved(const QPoint &pos, const QSize &size, const QPoint &global, bool leftHeld,
                                const QSize &minimum)
{
    ChromeMove move;
    // The band stays fixed for the whole resize.
    if (!_resizing) {
        _edge = edgeArea(pos, size);
        move.cursor = edgeCursor(_edge);
    }
    if (leftHeld) {
        // Pressed at (500, 300) with the frame at (400, 280), the offset is (100, 20); a pointer
        // at (520, 310) puts the frame at (420, 290).
        if (_dragging)
            move.position = global - _dragOffset;
        else if (_resizing)
            move.geometry = resizedRect(_resizeRect, _edge, global - _resizeFrom, minimum);
    }
    return move;
}

void ChromeControl::released()
{
    _dragging = false;
    _resizing = false;
}
