// title_glyphs.cpp — window controls of the top strip (10 x 10) and of the panels' title bars (8 x 8).
// One-pixel strokes on whole pixels, no antialiasing: they must stay sharp at 1:1.
#include "glyphs.h"

#include <QPainter>

QImage blankImage(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

namespace
{

void square(QPainter &p, int x, int y, int side)
{
    p.drawRect(x, y, side - 1, side - 1);
}

// Two windows, the back one showing only its top and right edges.
QImage overlappingSquares(int size, int side, const QColor &color)
{
    QImage image = blankImage(size, size);
    QPainter p(&image);
    p.setPen(color);
    const int shift = size - side;
    square(p, 0, shift, side);
    p.drawLine(shift, 0, size - 1, 0);
    p.drawLine(size - 1, 0, size - 1, side - 1);
    p.drawLine(shift, 0, shift, shift - 1);
    p.drawLine(side, side - 1, size - 1, side - 1);
    return image;
}

QImage cross(int size, const QColor &color)
{
    QImage image = blankImage(size, size);
    QPainter p(&image);
    p.setPen(color);
    p.drawLine(0, 0, size - 1, size - 1);
    p.drawLine(size - 1, 0, 0, size - 1);
    return image;
}

} // namespace

QImage minimizeGlyph(const QColor &color)
{
    QImage image = blankImage(10, 10);
    QPainter p(&image);
    p.fillRect(0, 5, 10, 1, color);
    return image;
}

QImage maximizeGlyph(const QColor &color)
{
    QImage image = blankImage(10, 10);
    QPainter p(&image);
    p.setPen(color);
    square(p, 0, 0, 10);
    return image;
}

QImage restoreGlyph(const QColor &color)
{
    return overlappingSquares(10, 8, color);
}

QImage closeGlyph(const QColor &color)
{
    return cross(10, color);
}

QImage panelRestoreGlyph(const QColor &color)
{
    return overlappingSquares(8, 6, color);
}

QImage panelCloseGlyph(const QColor &color)
{
    return cross(8, color);
}
