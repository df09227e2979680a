// app/chromegeometry.h — the frameless window's own arithmetic, which needs no window: the edge band
// under the pointer, the window's rectangle while an edge is dragged, and centring on a screen.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <Qt>

// The edge bands of the window; a corner is the sum of its two edges (5 top-left, 9 top-right,
// 6 bottom-left, 10 bottom-right).
enum EdgeArea { NoEdge = 0, TopEdge = 1, BottomEdge = 2, LeftEdge = 4, RightEdge = 8 };

// The band that `pos` (in window coordinates) lies in on a window of `size`: the top, bottom and right
// bands are 4 pixels deep, the left one 5. Where bands overlap on a tiny window, top and left win.
int edgeArea(const QPoint &pos, const QSize &size);

// The resize cursor that shows the directions an area can be dragged in; the arrow for NoEdge.
Qt::CursorShape edgeCursor(int area);

// `rect` with the edges of `area` moved by `delta`. An edge stops where the rectangle would fall below
// `minimum`, so the opposite edge stays where it was.
QRect resizedRect(const QRect &rect, int area, const QPoint &delta, const QSize &minimum);

// The top-left corner that centres a frame of `frame` on a screen of `screen`, measured from (0, 0);
// halves are rounded down, also below zero.
QPoint centredPosition(const QSize &screen, const QSize &frame);
