// app/chromegeometry.cpp — edge bands, edge resizing and centring for the frameless window.
#include "app/chromegeometry.h"

#include <algorithm>
#include <cmath>

namespace
{

const int bandDepth = 4;     // rows or columns of the top, bottom and right bands
const int leftBandDepth = 5; // the left band is one column wider

} // namespace

int edgeArea(const QPoint &pos, const QSize &size)
{
    int area = NoEdge;
    if (pos.y() < bandDepth)
        area |= TopEdge;
    else if (pos.y() >= size.height() - bandDepth)
        area |= BottomEdge;
    if (pos.x() < leftBandDepth)
        area |= LeftEdge;
    else if (pos.x() >= size.width() - bandDepth)
        area |= RightEdge;
    return area;
}

Qt::CursorShape edgeCursor(int area)
{
    switch (area) {
    case TopEdge:
    case BottomEdge:
        return Qt::SizeVerCursor;
    case LeftEdge:
    case RightEdge:
        return Qt::SizeHorCursor;
    case TopEdge | LeftEdge:
    case BottomEdge | RightEdge:
        return Qt::SizeFDiagCursor;
    case TopEdge | RightEdge:
    case BottomEdge | LeftEdge:
        return Qt::SizeBDiagCursor;
    default:
        return Qt::ArrowCursor;
    }
}

QRect resizedRect(const QRect &rect, int area, const QPoint &delta, const QSize &minimum)
{
    // QRect's right and bottom are the last pixel inside, hence the ones.
    QRect r = rect;
    if (area & TopEdge)
        r.setTop(std::min(rect.top() + delta.y(), rect.bottom() + 1 - minimum.height()));
    else if (area & BottomEdge)
        r.setBottom(std::max(rect.bottom() + delta.y(), rect.top() - 1 + minimum.height()));
    if (area & LeftEdge)
        r.setLeft(std::min(rect.left() + delta.x(), rect.right() + 1 - minimum.width()));
    else if (area & RightEdge)
        r.setRight(std::max(rect.right() + delta.x(), rect.left() - 1 + minimum.width()));
    return r;
}

QPoint centredPosition(const QSize &screen, const QSize &frame)
{
    return QPoint(static_cast<int>(std::floor((screen.width() - frame.width()) / 2.0)),
                  static_cast<int>(std::floor((screen.height() - frame.height()) / 2.0)));
}
