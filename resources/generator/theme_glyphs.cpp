// theme_glyphs.cpp — the selector and scroll bar arrows and the check box and radio button indicators.
#include "glyphs.h"

#include <QPainter>

namespace
{

// Indicator colours follow the buttons of the theme: teal at rest, lighter under the mouse,
// the pressed blue while held.
struct IndicatorColors {
    QColor fill;   // box or disc background
    QColor border; // outline
    QColor mark;   // tick or dot
};

IndicatorColors indicatorColors(bool checked, IndicatorState state)
{
    if (checked) {
        switch (state) {
        case IndicatorState::Rest:
            return {QColor("#30a7b8"), QColor("#2694a4"), PAPER};
        case IndicatorState::Hover:
            return {QColor("#51c0d1"), QColor("#30a7b8"), PAPER};
        case IndicatorState::Pressed:
            return {QColor("#3a9ecc"), QColor("#2a7ea6"), QColor("#e8f6fa")};
        }
    }
    switch (state) {
    case IndicatorState::Rest:
        return {PAPER, QColor("#30a7b8"), Qt::transparent};
    case IndicatorState::Hover:
        return {QColor("#e3f5fa"), QColor("#51c0d1"), Qt::transparent};
    case IndicatorState::Pressed:
        return {QColor("#b8e5f1"), QColor("#3a9ecc"), Qt::transparent};
    }
    return {};
}

} // namespace

// A solid triangle five pixels wide and three deep, centred: its back on line 1, its point on line 3
// counted from the side it points away from.
QImage arrowGlyph(ArrowDirection direction)
{
    QImage image = blankImage(5, 5);
    QPainter p(&image);
    for (int step = 0; step < 3; ++step) {
        const int from = step, length = 5 - 2 * step;
        const int forward = 1 + step, backward = 3 - step;
        switch (direction) {
        case ArrowDirection::Down:
            p.fillRect(from, forward, length, 1, INK);
            break;
        case ArrowDirection::Up:
            p.fillRect(from, backward, length, 1, INK);
            break;
        case ArrowDirection::Right:
            p.fillRect(forward, from, 1, length, INK);
            break;
        case ArrowDirection::Left:
            p.fillRect(backward, from, 1, length, INK);
            break;
        }
    }
    return image;
}

QImage checkBoxIndicator(bool checked, IndicatorState state)
{
    const IndicatorColors colors = indicatorColors(checked, state);
    QImage image = blankImage(13, 13);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colors.border, 1.0));
    p.setBrush(colors.fill);
    p.drawRoundedRect(QRectF(0.5, 0.5, 12, 12), 2, 2);
    if (checked) {
        QPen tick(colors.mark, 1.8);
        tick.setCapStyle(Qt::RoundCap);
        tick.setJoinStyle(Qt::RoundJoin);
        p.setPen(tick);
        p.drawPolyline(QPolygonF(QVector<QPointF>{{3.3, 6.6}, {5.5, 8.8}, {9.8, 4.2}}));
    }
    return image;
}

QImage radioButtonIndicator(bool checked, IndicatorState state)
{
    const IndicatorColors colors = indicatorColors(checked, state);
    QImage image = blankImage(13, 13);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colors.border, 1.0));
    p.setBrush(colors.fill);
    p.drawEllipse(QRectF(0.5, 0.5, 12, 12));
    if (checked) {
        p.setPen(Qt::NoPen);
        p.setBrush(colors.mark);
        p.drawEllipse(QPointF(6.5, 6.5), 2.5, 2.5);
    }
    return image;
}
