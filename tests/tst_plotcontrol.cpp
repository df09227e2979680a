// tests/tst_plotcontrol.cpp — the plot without a window: a channel's ranges against a look at every
// value, the frame's points and columns, following and holding the view (pause, zoom, pan, Home), the
// window in points and in seconds, the y range, recording only while on, the CSV export and the axis'
// marks.
#include "plot/plotcontrol.h"
#include "plot/plotticks.h"

#include <QRandomGenerator>
#include <QtTest>

#include <cmath>

class TestPlotControl : public QObject
{
    Q_OBJECT
private slots:
    void seriesRangesMatchEveryValue();
    void frameHasPointsOrColumns();
    void followsTheWindow_data();
    void followsTheWindow();
    void holdsZoomsAndPans();
    void yRange();
    void recordsOnlyWhileOn();
    void hiddenChannelsAreLeftOut();
    void exportsTheWholeHistory();
    void ticks_data();
    void ticks();
};

namespace
{

// The export's pieces, until the empty one.
QByteArrayList exportPieces(const PlotControl &plot)
{
    const std::function<QByteArray()> next = plot.csvPieces();
    QByteArrayList pieces;
    for (QByteArray piece = next(); !piece.isEmpty(); piece = next())
        pieces << piece;
    return pieces;
}

void feed(PlotControl &plot, const QByteArray &bytes, qint64 usec)
{
    plot.receive(bytes, usec);
}

// `count` lines "i" at 1 ms apart from `start`.
void feedCount(PlotControl &plot, int count, qint64 start = 1'000'000'000'000)
{
    for (int i = 0; i < count; ++i)
        feed(plot, QByteArray::number(i) + '\n', start + qint64(i) * 1000);
}

} // namespace

void TestPlotControl::seriesRangesMatchEveryValue()
{
    QRandomGenerator random(7);
    PlotSeries series;
    std::vector<float> values;
    for (int i = 0; i < 70000; ++i) {
        const float v = random.bounded(50) == 0 ? std::nanf("") : float(random.bounded(2000000)) - 1e6f;
        series.append(v);
        values.push_back(v);
    }
    for (int trial = 0; trial < 2000; ++trial) {
        int64_t from = random.bounded(int(values.size()));
        int64_t to = from + random.bounded(trial % 3 == 0 ? 70000 : 300);
        PlotRange expected;
        for (int64_t i = from; i < std::min<int64_t>(to, int64_t(values.size())); ++i)
            expected.add(values[size_t(i)]);
        const PlotRange got = series.range(from, to);
        QVERIFY2(got.lo == expected.lo && got.hi == expected.hi,
                 qPrintable(QStringLiteral("[%1, %2)").arg(from).arg(to)));
    }
    QVERIFY(series.range(5, 5).empty());
    // Columns of many values: each within the exact range of its stretch widened by a quarter column,
    // and all of them together the whole range.
    for (const int columns : {7, 100, 1000, 5000}) {
        std::vector<int64_t> bounds;
        for (int c = 0; c <= columns; ++c)
            bounds.push_back(int64_t(values.size()) * c / columns);
        std::vector<PlotRange> out(static_cast<size_t>(columns));
        series.columnRanges(bounds.data(), columns, out.data());
        PlotRange all;
        const int64_t quarter = int64_t(values.size()) / columns / 4 + 1;
        for (int c = 0; c < columns; ++c) {
            const PlotRange wide = series.range(bounds[size_t(c)] - quarter, bounds[size_t(c) + 1] + quarter);
            const PlotRange &got = out[size_t(c)];
            QVERIFY2(got.empty() || (got.lo >= wide.lo && got.hi <= wide.hi), qPrintable(QString::number(c)));
            all.add(got);
        }
        const PlotRange whole = series.range(0, int64_t(values.size()));
        QCOMPARE(all.lo, whole.lo);
        QCOMPARE(all.hi, whole.hi);
    }
    QVERIFY(series.range(-10, 1).lo == values[0] || std::isnan(values[0]));
    // 4 bytes a value, its share of the ranges and the blocks' rounding.
    QVERIFY(series.bytes() < 70000 * 6);
}

void TestPlotControl::frameHasPointsOrColumns()
{
    PlotControl plot;
    plot.setRecording(true);
    PlotOptions options;
    options.windowUnit = PlotWindowUnit::Points;
    options.window = 100;
    plot.setOptions(options);
    feedCount(plot, 100);
    PlotFrame frame = plot.frame(400);
    QCOMPARE(frame.traces.size(), size_t(1));
    QCOMPARE(frame.traces[0].points.size(), size_t(100));
    QCOMPARE(frame.traces[0].points[99], QPointF(99, 99));

    options.window = 10000;
    plot.setOptions(options);
    feedCount(plot, 10000);
    frame = plot.frame(100);
    QVERIFY(frame.traces[0].points.empty());
    QCOMPARE(frame.traces[0].columns.size(), size_t(100));
    // The second pass counts 0..9999 over the lines 100..10099: the first pass' lines left the window.
    QCOMPARE(frame.dataRange.lo, 0.0f);
    QCOMPARE(frame.dataRange.hi, 9999.0f);
    for (const PlotRange &column : frame.traces[0].columns)
        QVERIFY(!column.empty() && column.hi - column.lo < 200);
}

void TestPlotControl::followsTheWindow_data()
{
    QTest::addColumn<int>("unit");
    QTest::addColumn<int>("axis");
    QTest::addColumn<int>("lines");
    QTest::addColumn<double>("x0");
    QTest::addColumn<double>("x1");
    const auto points = int(PlotWindowUnit::Points);
    const auto seconds = int(PlotWindowUnit::Seconds);
    const auto index = int(PlotXAxis::Index);
    const auto time = int(PlotXAxis::Time);
    // Lines 1 ms apart from 1e6 s; a window of 50 points or of 2 seconds.
    QTest::newRow("points by index, filling") << points << index << 10 << 0.0 << 49.0;
    QTest::newRow("points by index, scrolling") << points << index << 500 << 450.0 << 499.0;
    QTest::newRow("points by time") << points << time << 500 << 1e6 + 0.45 << 1e6 + 0.499;
    QTest::newRow("seconds by time, filling") << seconds << time << 500 << 1e6 << 1e6 + 2;
    QTest::newRow("seconds by time, scrolling") << seconds << time << 5000 << 1e6 + 2.999 << 1e6 + 4.999;
    QTest::newRow("seconds by index") << seconds << index << 5000 << 2999.0 << 4999.0;
}

void TestPlotControl::followsTheWindow()
{
    QFETCH(int, unit);
    QFETCH(int, axis);
    QFETCH(int, lines);
    QFETCH(double, x0);
    QFETCH(double, x1);
    PlotControl plot;
    plot.setRecording(true);
    PlotOptions options;
    options.windowUnit = PlotWindowUnit(unit);
    options.xAxis = PlotXAxis(axis);
    options.window = options.windowUnit == PlotWindowUnit::Points ? 50 : 2;
    plot.setOptions(options);
    feedCount(plot, lines);
    const PlotFrame frame = plot.frame(300);
    QVERIFY2(std::abs(frame.x0 - x0) < 1e-6 && std::abs(frame.x1 - x1) < 1e-6,
             qPrintable(QStringLiteral("%1 .. %2").arg(frame.x0, 0, 'f', 4).arg(frame.x1, 0, 'f', 4)));
}

void TestPlotControl::holdsZoomsAndPans()
{
    PlotControl plot;
    plot.setRecording(true);
    PlotOptions options;
    options.windowUnit = PlotWindowUnit::Points;
    options.window = 101;
    plot.setOptions(options);
    feedCount(plot, 1000);
    QCOMPARE(plot.frame(100).x0, 899.0);

    plot.setPaused(true);
    feedCount(plot, 100); // lines go on being kept; the view holds
    QCOMPARE(plot.data().lines(), qint64(1100));
    QCOMPARE(plot.frame(100).x0, 899.0);

    plot.zoom(0.5, 0.5); // about the middle
    PlotFrame frame = plot.frame(100);
    QCOMPARE(frame.x0, 924.0);
    QCOMPARE(frame.x1, 974.0);
    plot.pan(-1); // one width back
    QCOMPARE(plot.frame(100).x0, 874.0);
    plot.pan(-1000); // not past the first line
    QCOMPARE(plot.frame(100).x0, 0.0);
    plot.zoom(0, 1000); // not wider than the whole history
    frame = plot.frame(100);
    QCOMPARE(frame.x0, 0.0);
    QCOMPARE(frame.x1, 1099.0);
    plot.zoom(0, 1e-9); // not narrower than two points
    QCOMPARE(plot.frame(100).x1 - plot.frame(100).x0, 2.0);

    plot.follow();
    QVERIFY(!plot.paused());
    QCOMPARE(plot.frame(100).x1, 1099.0);
    // A zoom or pan while following holds the view it starts from.
    plot.pan(-0.5);
    QVERIFY(plot.paused());
    QCOMPARE(plot.frame(100).x0, 949.0);

    // The held view turns with the x axis: the same lines, now by their times.
    options.xAxis = PlotXAxis::Time;
    plot.setOptions(options);
    frame = plot.frame(100);
    QCOMPARE(frame.x0, 1e6 + 0.949);
    QVERIFY(plot.paused());
}

void TestPlotControl::yRange()
{
    PlotControl plot;
    plot.setRecording(true);
    feed(plot, "10 30\n20 -10\n", 1'000'000);
    PlotFrame frame = plot.frame(100);
    QCOMPARE(frame.y0, -10 - 2.0);
    QCOMPARE(frame.y1, 30 + 2.0);
    PlotOptions options = plot.options();
    options.yAuto = false;
    options.yMin = 5;
    options.yMax = -5; // the limits either way round
    plot.setOptions(options);
    frame = plot.frame(100);
    QCOMPARE(frame.y0, -5.0);
    QCOMPARE(frame.y1, 5.0);
    PlotControl flat;
    flat.setRecording(true);
    feed(flat, "7\n7\n", 1'000'000);
    frame = flat.frame(100);
    QVERIFY(frame.y0 < 7 && frame.y1 > 7);
}

void TestPlotControl::recordsOnlyWhileOn()
{
    PlotControl plot;
    feed(plot, "1\n", 1);
    QCOMPARE(plot.data().lines(), qint64(0));
    plot.setRecording(true);
    feed(plot, "2\n3", 2);
    plot.setRecording(false);
    feed(plot, "4\n5", 3);
    plot.setRecording(true); // the half line "3" met while off is dropped, not joined to "6"
    feed(plot, "6\n", 4);
    QCOMPARE(plot.data().lines(), qint64(2));
    QCOMPARE(plot.data().value(0, 1), 6.0f);
    QVERIFY(plot.takeChanged());
    QVERIFY(!plot.takeChanged());
    plot.clear();
    QCOMPARE(plot.data().lines(), qint64(0));
    QVERIFY(plot.panelView().channels.empty());
}

void TestPlotControl::hiddenChannelsAreLeftOut()
{
    PlotControl plot;
    plot.setRecording(true);
    feed(plot, "a:1 b:100\na:2 b:200\n", 1);
    plot.setChannelShown(1, false);
    const PlotFrame frame = plot.frame(100);
    QCOMPARE(frame.traces.size(), size_t(1));
    QCOMPARE(frame.dataRange.hi, 2.0f); // the y range fits what is shown
    const PlotPanelView view = plot.panelView();
    QCOMPARE(view.channels.size(), size_t(2));
    QCOMPARE(view.channels[0].name, QStringLiteral("a"));
    QCOMPARE(view.channels[1].last, 200.0f);
    QVERIFY(view.channels[0].shown && !view.channels[1].shown);
    QVERIFY(view.channels[0].rgb != view.channels[1].rgb);
}

void TestPlotControl::exportsTheWholeHistory()
{
    PlotControl plot;
    plot.setRecording(true);
    const QDateTime at = QDateTime::fromString(QStringLiteral("2027-01-01T12:30:05.250"), Qt::ISODateWithMs);
    const qint64 usec = at.toMSecsSinceEpoch() * 1000;
    feed(plot, "\"q\",b\n0.1,2\n", usec);
    feed(plot, ",3\nx\"y:-1e-05\n", usec + 1'001'000);
    QCOMPARE(exportPieces(plot).join(), QByteArray("time,q,b,\"x\"\"y\"\r\n"
                                                   "2027-01-01T12:30:05.250,0.1,2,\r\n"
                                                   "2027-01-01T12:30:06.251,,3,\r\n"
                                                   "2027-01-01T12:30:06.251,,,-1e-05\r\n"));

    // A history of several pieces: each row whole and in its place, its time right across the pieces.
    plot.clear();
    QByteArray expected("time,Value 1\r\n");
    for (int chunk = 0; chunk < 1000; ++chunk) {
        const qint64 chunkUsec = usec + qint64(chunk) * 7'000;
        const QByteArray time = QDateTime::fromMSecsSinceEpoch(chunkUsec / 1000)
                                    .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"))
                                    .toLatin1();
        QByteArray lines;
        for (int i = chunk * 100; i < chunk * 100 + 100; ++i) {
            lines += QByteArray::number(i) + '\n';
            expected += time + ',' + QByteArray::number(i) + "\r\n";
        }
        feed(plot, lines, chunkUsec);
    }
    const QByteArrayList pieces = exportPieces(plot);
    QCOMPARE(pieces.join(), expected);
    QVERIFY(pieces.size() > 3);
    for (const QByteArray &piece : pieces)
        QVERIFY(piece.size() < PlotControl::CSV_PIECE + 64 && piece.endsWith("\r\n"));
}

void TestPlotControl::ticks_data()
{
    QTest::addColumn<double>("lo");
    QTest::addColumn<double>("hi");
    QTest::addColumn<QString>("labels");
    QTest::newRow("ones") << 0.0 << 5.0 << "0 1 2 3 4 5";
    QTest::newRow("fives") << -12.0 << 13.0 << "-10 -5 0 5 10";
    QTest::newRow("tenths across zero") << -0.25 << 0.3 << "-0.2 0.0 0.2";
    QTest::newRow("large") << 0.0 << 2.5e8 << "0 50000000 100000000 150000000 200000000 250000000";
}

void TestPlotControl::ticks()
{
    QFETCH(double, lo);
    QFETCH(double, hi);
    QFETCH(QString, labels);
    const PlotTicks ticks = numberTicks(lo, hi, 5);
    QStringList texts;
    for (const double at : ticks.at)
        texts << numberLabel(at, ticks.step);
    QCOMPARE(texts.join(QLatin1Char(' ')), labels);
    // Time marks fall on round seconds of the local clock.
    const PlotTicks time = timeTicks(1e6 + 0.3, 1e6 + 20.3, 4, 0);
    QCOMPARE(time.step, 5.0);
    QCOMPARE(time.at.front(), 1e6 + 5);
}

QTEST_APPLESS_MAIN(TestPlotControl)
#include "tst_plotcontrol.moc"
