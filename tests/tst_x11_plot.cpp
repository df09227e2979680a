// tests/tst_x11_plot.cpp — the Plot panel through the real window on an X display: a device on a
// pseudo-terminal printing `temp:21.5 hum:40` once a second, and one printing CSV with a header a
// thousand lines a second, both plotted live in their colours while the log goes on. With
// KOLVANE_SHOT_DIR set, each case leaves a picture of the window there.
#include "ptypair.h"
#include "windowfixture.h"

#include "widgets/animationswitchbutton.h"
#include "widgets/plotpanel.h"
#include "widgets/plotview.h"

#include <QDockWidget>
#include <QTreeWidget>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <thread>

namespace
{

// A device that prints line(n) for n = 0, 1, ... at `perSecond` lines a second on its own thread,
// keeping to the clock however the writes are scheduled, until stopped.
class PacedDevice
{
public:
    PacedDevice(PtyPair &pty, double perSecond, std::function<QByteArray(int)> line)
        : _thread([this, &pty, perSecond, line] {
              using Clock = std::chrono::steady_clock;
              const Clock::time_point start = Clock::now();
              int n = 0;
              while (!_stop) {
                  const double due = std::chrono::duration<double>(Clock::now() - start).count() * perSecond;
                  QByteArray burst;
                  for (; n <= int(due); ++n)
                      burst += line(n);
                  if (!burst.isEmpty() && !pty.write(burst))
                      return;
                  _written = n;
                  std::this_thread::sleep_for(std::chrono::milliseconds(1));
              }
          })
    {
    }
    ~PacedDevice() { stop(); }
    void stop()
    {
        _stop = true;
        if (_thread.joinable())
            _thread.join();
    }
    int written() const { return _written; }

private:
    std::atomic<bool> _stop{false};
    std::atomic<int> _written{0};
    std::thread _thread;
};

// Pixels of the picture within a small distance of the colour.
int pixelsOf(const QImage &image, quint32 rgb)
{
    const QColor want = QColor::fromRgb(rgb);
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - want.red()) + std::abs(c.green() - want.green()) +
                    std::abs(c.blue() - want.blue()) <
                40)
                ++count;
        }
    return count;
}

void keepShot(QWidget &w, const QString &name)
{
    const QByteArray folder = qgetenv("KOLVANE_SHOT_DIR");
    if (!folder.isEmpty())
        w.grab().save(QString::fromLocal8Bit(folder) + QLatin1Char('/') + name);
}

} // namespace

class TestPlotX11 : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { useTemporaryHome(); }
    void init() { forgetSettings(); }

    void labelledLinesOnceASecond();
    void csvAThousandLinesASecond();

private:
    void openWindow(MainWindow &w, PtyPair &pty);
};

void TestPlotX11::openWindow(MainWindow &w, PtyPair &pty)
{
    w.resize(1280, 860);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    part<QAction>(w, "actionPlot_Panel")->trigger();
    QVERIFY(part<QDockWidget>(w, "dockWidget_Plot")->isVisible());
    chooseView(w, VIEWMODE_ASCII);
    part<Combo>(w, "cmbPort")->setCurrentText(pty.slavePath());
    part<AnimationSwitchButton>(w, "asbtnOpen")->setChecked(true);
    w.onOpen(true);
    QVERIFY(w.link().isOpen());
}

void TestPlotX11::labelledLinesOnceASecond()
{
    PtyPair pty;
    MainWindow w;
    openWindow(w, pty);
    PlotPanel *panel = part<PlotPanel>(w, "plotPanel");
    PacedDevice device(pty, 1, [](int n) {
        return QByteArray("temp:") + QByteArray::number(21.5 + 0.5 * std::sin(n), 'f', 2) +
               " hum:" + QByteArray::number(40 + n % 3) + "\r\n";
    });
    QTRY_VERIFY_WITH_TIMEOUT(w.plot().data().lines() >= 4, 8000);
    QTRY_COMPARE(panel->lstChannels->topLevelItemCount(), 2);
    QCOMPARE(panel->lstChannels->topLevelItem(0)->text(0), QStringLiteral("temp"));
    QCOMPARE(panel->lstChannels->topLevelItem(1)->text(0), QStringLiteral("hum"));
    QTRY_VERIFY(!panel->lstChannels->topLevelItem(1)->text(1).startsWith(QChar(0x2013)));
    const QImage picture = panel->plotView->picture();
    QVERIFY(pixelsOf(picture, PlotControl::channelColour(0)) > 50);
    QVERIFY(pixelsOf(picture, PlotControl::channelColour(1)) > 50);
    QCOMPARE(w.plot().data().skipped(), qint64(0));
    keepShot(w, QStringLiteral("plot-labels.png"));
    device.stop();
    w.onOpen(false);
}

void TestPlotX11::csvAThousandLinesASecond()
{
    PtyPair pty;
    MainWindow w;
    openWindow(w, pty);
    PlotPanel *panel = part<PlotPanel>(w, "plotPanel");
    PacedDevice device(pty, 1000, [](int n) {
        if (n == 0)
            return QByteArray("ms,sine,square,ramp\n");
        const double t = n / 1000.0;
        return QByteArray::number(n) + ',' + QByteArray::number(100 * std::sin(2 * M_PI * t), 'f', 3) + ',' +
               QByteArray::number((n / 250) % 2 ? 80 : -80) + ',' + QByteArray::number(n % 500 - 250) + '\n';
    });
    QTRY_VERIFY_WITH_TIMEOUT(w.plot().data().lines() >= 3000, 15000);
    // The time column is a channel too; untick it, as a user does, to plot the others on their scale.
    QTRY_COMPARE(panel->lstChannels->topLevelItemCount(), 4);
    QCOMPARE(panel->lstChannels->topLevelItem(0)->text(0), QStringLiteral("ms"));
    panel->lstChannels->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    QTest::qWait(200);
    const QImage picture = panel->plotView->picture();
    for (int c = 1; c < 4; ++c)
        QVERIFY2(pixelsOf(picture, PlotControl::channelColour(c)) > 100, qPrintable(QString::number(c)));
    QCOMPARE(w.plot().data().skipped(), qint64(0));
    QVERIFY(w.logSink().receivedCount() > 3000 * 10);
    keepShot(w, QStringLiteral("plot-csv.png"));
    device.stop();
    const int written = device.written();
    QTRY_COMPARE(w.plot().data().lines(), qint64(written - 1)); // all but the header
    w.onOpen(false);
}

QTEST_MAIN(TestPlotX11)
#include "tst_x11_plot.moc"
