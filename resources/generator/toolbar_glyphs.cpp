// toolbar_glyphs.cpp — symbols of the top bar and the send panel buttons.
// Straight parts are whole-pixel rectangles; only curves and slants are antialiased.
#include "glyphs.h"

#include <QPainter>
#include <QPainterPath>

namespace
{

// A 2-pixel pen: with path coordinates on whole numbers its edges fall on pixel borders.
QPen thickPen(const QColor &color = INK)
{
    QPen pen(color, 2.0);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

void smooth(QPainter &p)
{
    p.setRenderHint(QPainter::Antialiasing);
}

// A filled arrow head whose tip is `length` ahead of `base` along `direction` (a unit vector).
void arrowHead(QPainter &p, QPointF base, QPointF direction, qreal length, qreal halfWidth)
{
    const QPointF normal(-direction.y(), direction.x());
    const QPointF tip = base + direction * length;
    p.setPen(Qt::NoPen);
    p.setBrush(INK);
    p.drawPolygon(QPolygonF(QVector<QPointF>{base + normal * halfWidth, tip, base - normal * halfWidth}));
}

} // namespace

QImage menuGlyph()
{
    QImage image = blankImage(20, 20);
    QPainter p(&image);
    for (int y : {4, 9, 14})
        p.fillRect(3, y, 14, 2, INK);
    return image;
}

// An upright push pin: head, shaft, flange and needle.
QImage pinGlyph()
{
    QImage image = blankImage(24, 24);
    QPainter p(&image);
    p.fillRect(8, 3, 8, 3, INK);
    p.fillRect(10, 6, 4, 5, INK);
    p.fillRect(6, 13, 12, 2, INK);
    p.fillRect(11, 15, 2, 6, INK);
    smooth(p);
    p.setPen(Qt::NoPen);
    p.setBrush(INK);
    p.drawPolygon(QPolygonF(QVector<QPointF>{{10, 11}, {14, 11}, {18, 13}, {6, 13}}));
    return image;
}

// A circle five sixths round, turning clockwise, whose end at the top carries an arrow head.
QImage refreshGlyph()
{
    QImage image = blankImage(20, 20);
    QPainter p(&image);
    smooth(p);
    const QRectF circle(4, 4, 12, 12);
    QPainterPath arc;
    arc.arcMoveTo(circle, 30); // degrees, counter-clockwise positive: from 30 clockwise to the top
    arc.arcTo(circle, 30, -300);
    p.setPen(thickPen());
    p.drawPath(arc);
    arrowHead(p, QPointF(10, 4), QPointF(1, 0), 4, 3.5);
    return image;
}

QImage chevronGlyph(bool up)
{
    QImage image = blankImage(23, 23);
    QPainter p(&image);
    smooth(p);
    const qreal tipY = up ? 8.5 : 14.5;
    const qreal armY = up ? 14.5 : 8.5;
    QPen pen = thickPen();
    pen.setCapStyle(Qt::SquareCap);
    p.setPen(pen);
    p.drawPolyline(QPolygonF(QVector<QPointF>{{6.0, armY}, {11.5, tipY}, {17.0, armY}}));
    return image;
}

// A clock face with its hands at three o'clock.
QImage timestampGlyph()
{
    QImage image = blankImage(20, 20);
    QPainter p(&image);
    p.fillRect(9, 5, 2, 6, INK);
    p.fillRect(11, 9, 3, 2, INK);
    smooth(p);
    p.setPen(thickPen());
    p.drawEllipse(QRectF(3, 3, 14, 14));
    return image;
}

// A floppy disk: body with a clipped corner, the shutter at the top and the label at the bottom.
QImage saveGlyph()
{
    QImage image = blankImage(20, 20);
    QPainter p(&image);
    p.fillRect(7, 3, 6, 5, INK);
    p.fillRect(6, 11, 8, 2, INK);
    p.fillRect(6, 11, 2, 6, INK);
    p.fillRect(12, 11, 2, 6, INK);
    smooth(p);
    p.setPen(thickPen());
    p.drawPolygon(QPolygonF(QVector<QPointF>{{3, 3}, {14, 3}, {17, 6}, {17, 17}, {3, 17}}));
    return image;
}

// A slanted eraser, its working end filled, resting on a line.
QImage eraserGlyph()
{
    QImage image = blankImage(20, 20);
    QPainter p(&image);
    p.fillRect(9, 17, 9, 1, INK);
    smooth(p);
    p.translate(10.5, 9.5);
    p.rotate(-45);
    const QRectF body(-7.5, -3.5, 15, 7);
    p.setPen(Qt::NoPen);
    p.setBrush(INK);
    p.drawRoundedRect(QRectF(body.left(), body.top(), 6.5, body.height()), 1, 1);
    QPen pen(INK, 1.5);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(body.adjusted(0.75, 0.75, -0.75, -0.75), 1, 1);
    return image;
}

// A white disc with a cross cut out of it: shown on the coloured counter box, whose colour
// then shows through the cross in every state of the button.
QImage clearGlyph()
{
    QImage image = blankImage(15, 15);
    QPainter p(&image);
    smooth(p);
    p.setPen(Qt::NoPen);
    p.setBrush(PAPER);
    p.drawEllipse(QRectF(0.5, 0.5, 14, 14));
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    QPen pen(Qt::black, 1.8);
    pen.setCapStyle(Qt::FlatCap);
    p.setPen(pen);
    p.drawLine(QPointF(4.5, 4.5), QPointF(10.5, 10.5));
    p.drawLine(QPointF(10.5, 4.5), QPointF(4.5, 10.5));
    return image;
}

// Two arrows chasing each other round a rounded rectangle: repeat.
QImage loopGlyph()
{
    QImage image = blankImage(20, 20);
    QPainter p(&image);
    smooth(p);
    p.setPen(thickPen());
    QPainterPath upper;
    upper.moveTo(4, 12);
    upper.lineTo(4, 9);
    upper.arcTo(QRectF(4, 5, 8, 8), 180, -90);
    upper.lineTo(13, 5);
    QPainterPath lower;
    lower.moveTo(16, 8);
    lower.lineTo(16, 11);
    lower.arcTo(QRectF(8, 7, 8, 8), 0, -90);
    lower.lineTo(7, 15);
    p.drawPath(upper);
    p.drawPath(lower);
    arrowHead(p, QPointF(13, 5), QPointF(1, 0), 4, 3.5);
    arrowHead(p, QPointF(7, 15), QPointF(-1, 0), 4, 3.5);
    return image;
}
