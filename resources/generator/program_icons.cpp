// program_icons.cpp — the program icon at each size of its icon file, and the toolkit badge.
#include "glyphs.h"

#include <QPainter>
#include <QPainterPath>

namespace
{

const QColor PROGRAM_BLUE("#0072bb");
const QColor BADGE_GREEN("#2f8f5b");

// A stroke of width w centred on c * size, moved so that both its edges fall on pixel borders.
qreal snapped(qreal fraction, int size, int w)
{
    return qRound(fraction * size - w / 2.0) + w / 2.0;
}

// One line of a 16 x 16 picture: '#' marks a white pixel.
using PixelRows = const char *const[16];

} // namespace

// A blue tile carrying a white square wave, the shape of bits on a serial line.
// Positions are fractions of the size, snapped to whole pixels at every size so that 16 px stays sharp.
QImage programIcon(int size)
{
    QImage image = blankImage(size, size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    const qreal margin = size / 32;
    const qreal radius = size * 0.19;
    p.setPen(Qt::NoPen);
    p.setBrush(PROGRAM_BLUE);
    p.drawRoundedRect(QRectF(margin, margin, size - 2 * margin, size - 2 * margin), radius, radius);

    const int w = qMax(2, qRound(size / 9.0));
    const qreal high = snapped(0.34, size, w);
    const qreal low = snapped(0.66, size, w);
    const qreal left = qRound(0.13 * size);
    const qreal right = size - left;
    const qreal rise1 = snapped(0.25, size, w);
    const qreal fall = snapped(0.5, size, w);
    const qreal rise2 = snapped(0.75, size, w);

    QPen pen(PAPER, w);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF(QVector<QPointF>{{left, low},
                                              {rise1, low},
                                              {rise1, high},
                                              {fall, high},
                                              {fall, low},
                                              {rise2, low},
                                              {rise2, high},
                                              {right, high}}));
    return image;
}

// The badge of the widget toolkit for its About entry: a green tile with the letters "Qt" set in
// single white pixels, since any smoothing would blur them at 16 px.
QImage toolkitBadge()
{
    static PixelRows letters = {
        "................", //
        "................", //
        "................", //
        "....###.........", //
        "...#...#...#....", //
        "..#.....#..#....", //
        "..#.....#.####..", //
        "..#.....#..#....", //
        "..#.....#..#....", //
        "..#...#.#..#....", //
        "...#...#...#....", //
        "....###.#...##..", //
        ".........#......", //
        "................", //
        "................", //
        "................", //
    };
    QImage image = blankImage(16, 16);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(BADGE_GREEN);
    p.drawRoundedRect(QRectF(0, 0, 16, 16), 3, 3);
    p.setRenderHint(QPainter::Antialiasing, false);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            if (letters[y][x] == '#')
                p.fillRect(x, y, 1, 1, PAPER);
        }
    }
    return image;
}
