// widgets/plotview.cpp — painting the plot's frame, and the pointer and keys that move its view.
#include "widgets/plotview.h"
#include "plot/plotcontrol.h"
#include "plot/plotticks.h"

#include <QDateTime>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>
#include <utility>
#include <vector>

namespace
{

const QColor GROUND(Qt::white);
const QColor GRID(0xe8, 0xe8, 0xe8);
const QColor FRAME(0xa0, 0xa0, 0xa0);
const QColor AXIS_TEXT(0x40, 0x40, 0x40);
// Values below 1 narrow the range shown. Steps multiply: two notches up show 0.8 * 0.8 = 0.64 of
// the width, one notch down 1 / 0.8 = 1.25 of it.
const double WHEEL_STEP = 0.8; // one notch up shows this much of the width

// The leftmost pixel row the y axis' labels need: their widest text and a gap.
int yLabelWidth(const QFontMetrics &metrics, const PlotTicks &ticks)
{
    // Starting from one digit keeps the margin above zero when there are no ticks. The labels are
    // formatted with the same step as in paintEvent(), otherwise the width measured would not be
    // the width painted.
    int width = metrics.horizontalAdvance(QStringLiteral("0"));
    for (const double at : ticks.at)
        width = std::max(width, metrics.horizontalAdvance(numberLabel(at, ticks.step)));
    return width;
}

// Maps data values to widget coordinates linearly. With left 50, width 200 and x from 0 to 10, the
// value 5 lands at 50 + 0.5 * 200 = 150. Y is flipped, as widget rows grow downwards: y0 lies on
// the bottom edge. Both ranges must be non-empty, because each is a divisor.
struct Mapping {
    QRectF area;
    double x0, x1, y0, y1;
    double x(double v) const { return area.left() + (v - x0) / (x1 - x0) * area.width(); }
    double y(double v) const { return area.bottom() - (v - y0) / (y1 - y0) * area.height(); }
};

// A trace from its points: lines between neighbours that both hold a value, a dot where a value
// stands alone, and marks on each point while they are far apart.
void drawPoints(QPainter &painter, const Mapping &map, const std::vector<QPointF> &points,
                const QColor &colour)
{
    // A pen of one pixel takes the raster engine's fast way; points far apart get a wider line.
    const bool marks = points.size() > 0 && map.area.width() / double(points.size()) >= 12;
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Marks need at least 12 pixels a point: 50 points over 600 pixels get them and the wider pen,
    // 51 points do not.
    QPen pen(colour, marks ? 2 : 1);
    pen.setCosmetic(true);
    painter.setPen(pen);
    QVector<QPointF> run;
    run.reserve(int(points.size()));
    // A run of one point has no line to draw; the dot loop below shows it instead.
    const auto drawRun = [&] {
        if (run.size() > 1)
            painter.drawPolyline(run.constData(), run.size());
        run.clear();
    };
    // NaN ends a run. The values 1, 2, NaN, 5 give one line through the first two points and leave
    // 5 standing alone.
    for (const QPointF &point : points) {
        if (std::isnan(point.y()))
            drawRun();
        else
            run.append(QPointF(map.x(point.x()), map.y(point.y())));
    }
    // The last run has no NaN after it to flush it.
    drawRun();
    painter.setBrush(colour);
    painter.setPen(Qt::NoPen);
    for (size_t i = 0; i < points.size(); ++i) {
        if (std::isnan(points[i].y()))
            continue;
        // The tests for the first and last index come first, so the neighbours are never read
        // outside the vector.
        const bool alone = (i == 0 || std::isnan(points[i - 1].y())) &&
                           (i + 1 == points.size() || std::isnan(points[i + 1].y()));
        if (marks || alone)
            painter.drawEllipse(QPointF(map.x(points[i].x()), map.y(points[i].y())), 2.5, 2.5);
    }
    painter.setBrush(Qt::NoBrush);
}

// A trace from its columns, into `layer` (the plot's area, transparent): each column from its lowest to
// its highest value, reaching to the previous column's range so that the trace stays one line, at least
// a pixel high. Written as pixels: a dense trace fills whole columns, which QPainter would draw a span a
// row at a time. Lines over columns without a value go to `bridges`, in the widget's coordinates.
void drawColumns(QImage &layer, const Mapping &map, const std::vector<PlotRange> &columns,
                 const QColor &colour, QVector<QLineF> &bridges)
{
    // The layer is premultiplied ARGB. At full alpha the premultiplied and the plain value are the
    // same, so the colour can be stored as it is.
    const quint32 pixel = colour.rgba() | 0xff000000u;
    const int height = layer.height();
    // `bytesPerLine` counts bytes and the index below counts pixels of four bytes, so the layer
    // must have a 32-bit format.
    const int stride = layer.bytesPerLine() / 4;
    auto *bits = reinterpret_cast<quint32 *>(layer.bits());
    const double top = map.area.top();
    int previous = -1;
    for (int c = 0; c < int(columns.size()) && c < layer.width(); ++c) {
        // A copy, since the range is widened below. The next column must compare itself with the
        // measured range, not with the widened one, or the widening would spread along the trace.
        PlotRange r = columns[size_t(c)];
        if (r.empty())
            continue;
        if (previous >= 0) {
            const PlotRange &p = columns[size_t(previous)];
            if (previous == c - 1) {
                // With the previous column at 1 to 2 and this one at 5 to 6, `lo` drops to 2 and
                // the column fills 2 to 6, closing the gap. Ranges that overlap, such as 1 to 5
                // and 4 to 6, stay as they are.
                r.lo = std::min(r.lo, p.hi);
                r.hi = std::max(r.hi, p.lo);
            } else {
                // A bridge joins the nearest ends: from 1 to 2 up to 5 to 6 it runs from 2 to 5.
                // Where the ranges overlap it is level, at this column's lowest value. The 0.5
                // below puts its ends in the middle of the pixel columns.
                const double from = r.lo > p.hi ? p.hi : (r.hi < p.lo ? p.lo : r.lo);
                const double to = r.lo > p.hi ? r.lo : (r.hi < p.lo ? r.hi : r.lo);
                bridges.append(QLineF(map.area.left() + previous + 0.5, map.y(from),
                                      map.area.left() + c + 0.5, map.y(to)));
            }
        }
        previous = c;
        // `high` is the first row and `low` the row after the last. If both values map to exactly
        // 20, the lower bound `high + 1` makes `low` 21, so one row is filled. Ranges wholly above
        // or below the layer end up with no rows. Clamping comes before the conversion to int,
        // which a far-off value could overflow.
        const double high = std::clamp(std::floor(map.y(double(r.hi)) - top), -1.0, double(height));
        const double low = std::clamp(std::ceil(map.y(double(r.lo)) - top), high + 1, double(height) + 1);
        const int from = std::max(0, int(high));
        const int to = std::min(height, int(low));
        for (int y = from; y < to; ++y)
            bits[y * stride + c] = pixel;
    }
}

// Lists the traces in the frame's order in a box at the top right. `trace.channel` indexes the
// control's channel list, so frame and control must belong together.
void drawLegend(QPainter &painter, const QRect &area, const PlotControl &control, const PlotFrame &frame)
{
    const QFontMetrics metrics = painter.fontMetrics();
    const std::vector<PlotChannel> &channels = control.data().channels();
    const int rowHeight = metrics.height();
    const int swatch = 16;
    int width = 0;
    int rows = 0;
    const int maxRows = std::max(1, (area.height() - 8) / rowHeight);
    for (const PlotTrace &trace : frame.traces) {
        // The count goes up even on the pass that breaks, so it can reach `maxRows + 1`: 15 traces
        // with room for 12 leave 13, which the `std::min` below brings back to 12.
        if (rows++ >= maxRows)
            break;
        width = std::max(
            width, metrics.horizontalAdvance(QString::fromStdString(channels[size_t(trace.channel)].name)));
    }
    if (rows == 0)
        return;
    rows = std::min(rows, maxRows);
    // Half the plot's width is the cap, so long names are elided rather than covering the traces.
    width = std::min(width + 2, area.width() / 2); // + 2: a name that fits is not elided for a fraction
    const QRect box(area.right() - width - swatch - 16, area.top() + 6, width + swatch + 12,
                    rows * rowHeight + 6);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(FRAME, 1));
    painter.setBrush(QColor(255, 255, 255, 225));
    painter.drawRect(box);
    painter.setBrush(Qt::NoBrush);
    int y = box.top() + 3;
    for (int i = 0; i < rows; ++i, y += rowHeight) {
        const PlotTrace &trace = frame.traces[size_t(i)];
        const QColor colour = QColor::fromRgb(PlotControl::channelColour(trace.channel));
        painter.setPen(QPen(colour, 2.5));
        painter.drawLine(box.left() + 5, y + rowHeight / 2, box.left() + 5 + swatch, y + rowHeight / 2);
        painter.setPen(AXIS_TEXT);
        const QString name = metrics.elidedText(QString::fromStdString(channels[size_t(trace.channel)].name),
                                                Qt::ElideRight, width);
        painter.drawText(QRect(box.left() + swatch + 9, y, width, rowHeight),
                         Qt::AlignVCenter | Qt::AlignLeft, name);
    }
}

} // namespace

PlotView::PlotView(QWidget *parent) : QWidget(parent)
{
    // Strong focus takes both Tab and a click; without the focus, keyPressEvent() would get no
    // keys.
    setFocusPolicy(Qt::StrongFocus);
    // Qt no longer clears the background before a paint, so paintEvent() has to fill the whole
    // widget itself, which it does first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(200, 120);
    setCursor(Qt::OpenHandCursor);
    setAccessibleName(QStringLiteral("Plot"));
    setAccessibleDescription(
        QStringLiteral("Left and Right pan, plus and minus zoom, Space pauses, Home follows "
                       "the newest data"));
}

// The pointer is read on each paint and whenever plotArea() runs, so the control must stay valid
// while it is set here. Null is allowed and leaves a blank ground.
void PlotView::setControl(const PlotControl *control)
{
    _control = control;
    update();
}

// `grab` renders through paintEvent(), so the picture has the widget's current size and view,
// legend included.
QImage PlotView::picture()
{
    return grab().toImage();
}

// The rectangle inside the axes, shared by painting, wheel and drag so that pointer positions
// match what is drawn. Width and height are at least 1, which keeps them usable as divisors.
QRect PlotView::plotArea() const
{
    const QFontMetrics metrics = fontMetrics();
    const int bottom = metrics.height() + 10;
    const int top = 8;
    const int height = std::max(1, this->height() - top - bottom);
    int left = metrics.horizontalAdvance(QStringLiteral("-0000.0")) + 10;
    if (_control) {
        // The plot's width is not known until the left margin is, so the frame is asked for with a
        // width of 1, just for its y range. The tick count follows the same formula as in
        // paintEvent(), so that the labels measured here suit the ones painted there.
        const PlotFrame coarse = _control->frame(1);
        left = yLabelWidth(metrics, numberTicks(coarse.y0, coarse.y1, std::max(2, height / 32))) + 12;
    }
    const int right = 12;
    return QRect(left, top, std::max(1, width() - left - right), height);
}

void PlotView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), GROUND);
    if (!_control)
        return;
    const QRect area = plotArea();
    // The width is passed in pixels because drawColumns() writes entry c of a trace's columns to
    // pixel column c.
    const PlotFrame frame = _control->frame(area.width());
    const Mapping map{QRectF(area), frame.x0, frame.x1, frame.y0, frame.y1};
    const QFontMetrics metrics = painter.fontMetrics();
    const bool time = _control->options().xAxis == PlotXAxis::Time;

    // Grid and axis labels.
    const PlotTicks yTicks = numberTicks(frame.y0, frame.y1, std::max(2, area.height() / 32));
    // Room for one full time label and a gap of 24: with a label 76 pixels wide, a plot of 800
    // pixels asks for 800 / 100 = 8 ticks.
    const int xCount =
        std::max(2, area.width() / (metrics.horizontalAdvance(QStringLiteral("00:00:00.000")) + 24));
    // On the index axis the count is also held to the span shown, so a view of 3 samples asks for
    // at most 3 ticks.
    PlotTicks xTicks =
        time ? timeTicks(frame.x0, frame.x1, xCount, QDateTime::currentDateTime().offsetFromUtc())
             : numberTicks(frame.x0, frame.x1, int(std::min<double>(xCount, frame.x1 - frame.x0)));
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(GRID, 1));
    // Rounding and adding 0.5 aims each grid line at the middle of a pixel, which keeps it one
    // crisp pixel wide.
    for (const double at : yTicks.at)
        painter.drawLine(QPointF(area.left(), std::round(map.y(at)) + 0.5),
                         QPointF(area.right(), std::round(map.y(at)) + 0.5));
    for (const double at : xTicks.at)
        painter.drawLine(QPointF(std::round(map.x(at)) + 0.5, area.top()),
                         QPointF(std::round(map.x(at)) + 0.5, area.bottom()));
    painter.setPen(AXIS_TEXT);
    for (const double at : yTicks.at)
        painter.drawText(QRectF(0, map.y(at) - metrics.height() / 2.0, area.left() - 6, metrics.height()),
                         Qt::AlignRight | Qt::AlignVCenter, numberLabel(at, yTicks.step));
    for (const double at : xTicks.at) {
        const QString text = time ? timeLabel(at, xTicks.step) : numberLabel(at, xTicks.step);
        const double w = metrics.horizontalAdvance(text);
        // Labels near an edge are moved inwards instead of being cut: one 80 pixels wide on a tick
        // at 780 in a widget of 800 would start at 740 and is put at 720.
        const double x = std::clamp(map.x(at) - w / 2, 0.0, double(width()) - w);
        painter.drawText(QRectF(x, area.bottom() + 4, w + 1, metrics.height()), Qt::AlignCenter, text);
    }

    // The traces, within the plot's frame: columns as pixels in a layer of their own, points painted.
    painter.save();
    // The mapping's right and bottom edges lie one pixel past the QRect's last column and row. The
    // clip is widened by that pixel so a trace at the lowest value is not cut off.
    painter.setClipRect(area.adjusted(0, 0, 1, 1));
    std::vector<std::pair<QColor, QVector<QLineF>>> bridges; // each column trace's
    bool layered = false;
    for (const PlotTrace &trace : frame.traces) {
        // The layer is prepared at the first trace that has no points. It is kept between paints
        // and replaced when the size changes, so it must be cleared here or the previous picture
        // would show through.
        if (trace.points.empty() && !layered) {
            if (_layer.size() != area.size())
                _layer = QImage(area.size(), QImage::Format_ARGB32_Premultiplied);
            _layer.fill(Qt::transparent);
            layered = true;
        }
        const QColor colour = QColor::fromRgb(PlotControl::channelColour(trace.channel));
        if (!trace.points.empty())
            drawPoints(painter, map, trace.points, colour);
        else {
            // The reference to the new entry's lines is used up by this one call. It must not be
            // kept, as the next `emplace_back` may move the entries.
            bridges.emplace_back(colour, QVector<QLineF>());
            drawColumns(_layer, map, trace.columns, colour, bridges.back().second);
        }
    }
    // The column traces share one layer, drawn once after the loop. The bridges follow it, since
    // the layer would otherwise paint over them.
    if (layered) {
        painter.drawImage(area.topLeft(), _layer);
        painter.setRenderHint(QPainter::Antialiasing, false);
        for (const auto &[colour, lines] : bridges) {
            painter.setPen(colour);
            painter.drawLines(lines);
        }
    }
    // Lifts the clip again; the focus frame below lies outside the plot's area.
    painter.restore();

    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(FRAME, 1));
    painter.drawRect(area);
    drawLegend(painter, area, *_control, frame);
    painter.setPen(AXIS_TEXT);
    // The hint about missing data comes before the paused note, so an empty plot shows the hint
    // even while paused.
    if (_control->data().lines() == 0)
        painter.drawText(area, Qt::AlignCenter, QStringLiteral("Waiting for lines of numbers"));
    else if (_control->paused())
        painter.drawText(area.adjusted(8, 4, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                         QStringLiteral("Paused \u2013 Home follows"));
    if (hasFocus()) {
        painter.setPen(QPen(palette().highlight().color(), 1, Qt::DotLine));
        // `drawRect` with a one-pixel pen reaches one pixel past the rectangle, so it is shrunk to
        // keep the right and bottom sides visible.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void PlotView::wheelEvent(QWheelEvent *event)
{
    const QRect area = plotArea();
    const QPoint delta = event->angleDelta();
    // A sideways wheel or Shift pans, and a plain vertical turn zooms. The sign is turned round: a
    // notch of 120 up with Shift gives -0.1, the same step as the Left key. Smaller deltas count
    // in proportion, so 60 pans by 0.05.
    if (delta.x() != 0 || event->modifiers() & Qt::ShiftModifier) {
        const int steps = delta.x() != 0 ? -delta.x() : -delta.y();
        emit panRequested(steps / 120.0 * 0.1);
    } else if (delta.y() != 0) {
        // The pointer's place as a fraction of the plot's width, held to 0 to 1 because the
        // pointer may be over the axis labels.
        const double at = (event->position().x() - area.left()) / std::max(1, area.width());
        emit zoomRequested(std::clamp(at, 0.0, 1.0), std::pow(WHEEL_STEP, delta.y() / 120.0));
    }
    event->accept();
}

void PlotView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    _dragX = event->pos().x();
    setCursor(Qt::ClosedHandCursor);
}

void PlotView::mouseMoveEvent(QMouseEvent *event)
{
    if (_dragX < 0)
        return;
    const int x = event->pos().x();
    // Sends the step since the last position, not the distance from the press. Dragging from 300
    // to 280 over a plot 400 wide asks for 20 / 400 = 0.05, so the data moves with the pointer.
    if (x != _dragX)
        emit panRequested(double(_dragX - x) / std::max(1, plotArea().width()));
    _dragX = x;
}

void PlotView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    _dragX = -1;
    setCursor(Qt::OpenHandCursor);
}

// The base class would pass a double-click on to mousePressEvent(); this override does not, so the
// second click starts no drag.
void PlotView::mouseDoubleClickEvent(QMouseEvent *)
{
    emit followRequested();
}

void PlotView::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Home:
        emit followRequested();
        break;
    case Qt::Key_Left:
        emit panRequested(-0.1);
        break;
    case Qt::Key_Right:
        emit panRequested(0.1);
        break;
    case Qt::Key_Plus:
    // On many keyboards plus is Shift and the equals key, so the key works without Shift too.
    case Qt::Key_Equal:
    case Qt::Key_Up:
        emit zoomRequested(0.5, WHEEL_STEP);
        break;
    case Qt::Key_Minus:
    case Qt::Key_Down:
        // The exact inverse of the zoom in, so one step each way multiplies to 1. Keys have no
        // pointer position and use 0.5, the middle.
        emit zoomRequested(0.5, 1 / WHEEL_STEP);
        break;
    case Qt::Key_Space:
        emit pauseToggleRequested();
        break;
    default:
        // Returns before the accept below; the base class ignores the event, so keys not used here
        // can reach the parent widget.
        return QWidget::keyPressEvent(event);
    }
    event->accept();
}
