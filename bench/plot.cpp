// bench/plot.cpp — what the Plot panel costs. Prints:
//   - a live run: 10 channels at 1,000 lines a second from a pseudo-terminal through the real window
//     with the panel shown: lines plotted, the GUI thread's busy share, the worst event-loop stall, the
//     panel's repaints a second and the receiver's chunks a second (the plot repaints only when a
//     chunk brought lines, at most 30 times a second);
//   - the draw time of one frame of the pane (the whole history in view, 10 channels) at 10^4, 10^6
//     and 10^7 points: mean and worst of the repaints, and the history's memory per point (by the
//     plot's own count and by the process' resident memory);
//   - received throughput with the panel shown against hidden, measured as bench/receive does: lines
//     of numbers pushed into the pseudo-terminal as fast as the program takes them, from the first byte
//     written to the last byte shown in the log (ASCII view), alternating hidden and shown runs.
//
// Usage: plot [--seconds S] [--mib N] [--runs R] [--width PIXELS] [--shot PNG]
//   default: a 5 s live run, 20 MiB per throughput run, 3 runs of each, a 1200-pixel-wide pane.
#include "../tests/ptypair.h"
#include "../tests/windowparts.h"
#include "app/application.h"
#include "app/mainwindow.h"
#include "benchsupport.h"
#include "widgets/combo.h"
#include "widgets/plotpanel.h"
#include "widgets/plotview.h"

#include <QDockWidget>
#include <QPainter>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

namespace
{

const qint64 MiB = 1024 * 1024;
const int CHANNELS = 10;

// Line n of a device with ten channels: ten numbers, apart by a space.
QByteArray deviceLine(int n)
{
    QByteArray line;
    for (int c = 0; c < CHANNELS; ++c) {
        if (c)
            line += ' ';
        line += QByteArray::number(100 * std::sin(n * 0.01 + c) + c * 10, 'f', 2);
    }
    return line + "\r\n";
}

void openPlot(MainWindow &w, PtyPair &pty, bool shown)
{
    w.resize(1400, 900);
    w.show();
    if (!QTest::qWaitForWindowExposed(&w))
        std::fprintf(stderr, "the window was not exposed\n");
    if (shown)
        part<QAction>(w, "actionPlot_Panel")->trigger();
    part<QComboBox>(w, "cmbBaudRate")->setCurrentText(QStringLiteral("4000000"));
    part<Combo>(w, "cmbPort")->setCurrentText(pty.slavePath());
    w.logSink().setViewMode(VIEWMODE_ASCII);
    w.onOpen(true);
}

void liveRun(double seconds)
{
    PtyPair pty;
    MainWindow w;
    openPlot(w, pty, true);
    int repaints = 0;
    PlotView *view = part<PlotPanel>(w, "plotPanel")->plotView;
    struct PaintCounter : QObject {
        int *count;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::Paint)
                ++*count;
            return false;
        }
    } counter;
    counter.count = &repaints;
    view->installEventFilter(&counter);
    std::atomic<int> chunks{0}; // the receiver's bursts: the panel has new lines to show at most this often
    QObject::connect(
        &w.link().reader(), &ReaderThread::read, &w.link().reader(), [&chunks] { ++chunks; },
        Qt::DirectConnection);
    std::atomic<bool> stop{false};
    std::atomic<int> written{0};
    std::thread device([&] {
        using Clock = std::chrono::steady_clock;
        const Clock::time_point start = Clock::now();
        int n = 0;
        while (!stop) {
            const int due = int(std::chrono::duration<double>(Clock::now() - start).count() * 1000);
            QByteArray burst;
            for (; n < due; ++n)
                burst += deviceLine(n);
            if (!burst.isEmpty())
                pty.write(burst);
            written = n;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    const double guiBefore = cpuSeconds(RUSAGE_THREAD);
    StallProbe stalls;
    stalls.start();
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop; // idle between events, so that the busy share is the window's own
    QTimer::singleShot(int(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
    stop = true;
    device.join();
    waitFor([&] { return w.plot().data().lines() >= written; }, 5000);
    stalls.stop();
    const double busy = 100 * (cpuSeconds(RUSAGE_THREAD) - guiBefore) / (clock.elapsed() / 1000.0);
    std::printf("live: %d lines written, %lld plotted (%lld points), %lld skipped; GUI thread busy %.1f %%, "
                "worst stall %.1f ms, %.1f repaints/s, %.1f received chunks/s\n",
                int(written), qlonglong(w.plot().data().lines()), qlonglong(w.plot().data().points()),
                qlonglong(w.plot().data().skipped()), busy, stalls.worstMs(), repaints / seconds,
                chunks / seconds);
    w.closePort();
}

void drawTimes(int width, const QString &shot)
{
    std::printf("\n%12s %10s %10s %12s %14s\n", "points", "mean ms", "worst ms", "bytes/point",
                "RSS bytes/pt");
    for (const qint64 points : {qint64(10000), qint64(1000000), qint64(10000000)}) {
        const double residentBefore = residentMiB();
        auto plot = std::make_unique<PlotControl>();
        plot->setRecording(true);
        const qint64 lines = points / CHANNELS;
        PlotOptions options;
        options.windowUnit = PlotWindowUnit::Points;
        options.window = int(lines); // the whole history in view
        plot->setOptions(options);
        const qint64 start = 1'000'000'000'000'000;
        QByteArray burst;
        for (qint64 n = 0; n < lines; ++n) {
            burst += deviceLine(int(n));
            if (burst.size() > 64 * 1024 || n + 1 == lines) {
                plot->receive(burst, start + n * 1000); // 1,000 lines a second
                burst.clear();
            }
        }
        const double residentAfter = residentMiB();
        PlotView view;
        view.resize(width, 400);
        view.setControl(plot.get());
        QImage image(view.size(), QImage::Format_RGB32);
        std::vector<double> ms;
        for (int i = 0; i < 30; ++i) {
            QElapsedTimer clock;
            clock.start();
            view.render(&image);
            ms.push_back(clock.nsecsElapsed() / 1e6);
        }
        std::sort(ms.begin(), ms.end());
        double mean = 0;
        for (const double m : ms)
            mean += m / double(ms.size());
        std::printf("%12lld %10.2f %10.2f %12.2f %14.2f\n", qlonglong(plot->data().points()), mean, ms.back(),
                    double(plot->data().bytes()) / double(plot->data().points()),
                    (residentAfter - residentBefore) * MiB / double(plot->data().points()));
        if (!shot.isEmpty() && points == 10000000)
            image.save(shot);
    }
}

// Seconds from the first byte written to the last byte shown.
double throughputRun(const QByteArray &data, bool shown)
{
    PtyPair pty;
    MainWindow w;
    openPlot(w, pty, shown);
    QElapsedTimer clock;
    clock.start();
    std::thread device([&] { pty.write(data); });
    waitFor([&] { return qint64(w.logSink().receivedCount()) >= data.size(); }, 600000);
    const double seconds = clock.nsecsElapsed() / 1e9;
    device.join();
    if (shown && w.plot().data().lines() == 0)
        std::fprintf(stderr, "the plot took no lines\n");
    w.closePort();
    return seconds;
}

void throughput(int mib, int runs)
{
    QByteArray data;
    for (int n = 0; data.size() < mib * MiB; ++n)
        data += deviceLine(n);
    std::vector<double> hidden, shown;
    for (int r = 0; r < runs; ++r) {
        hidden.push_back(data.size() / double(MiB) / throughputRun(data, false));
        shown.push_back(data.size() / double(MiB) / throughputRun(data, true));
    }
    std::sort(hidden.begin(), hidden.end());
    std::sort(shown.begin(), shown.end());
    const double h = hidden[hidden.size() / 2];
    const double s = shown[shown.size() / 2];
    std::printf("\nthroughput, %d MiB of lines, median of %d: panel hidden %.2f MiB/s, shown %.2f MiB/s "
                "(%+.1f %%)\n",
                mib, runs, h, s, 100 * (s - h) / h);
    std::printf("  hidden runs:");
    for (const double v : hidden)
        std::printf(" %.2f", v);
    std::printf("\n  shown runs: ");
    for (const double v : shown)
        std::printf(" %.2f", v);
    std::printf("\n");
}

} // namespace

int main(int argc, char *argv[])
{
    BenchSetup setup;
    Application app(argc, argv);
    double seconds = 5;
    int mib = 20;
    int runs = 3;
    int width = 1200;
    QString shot;
    const QStringList args = QCoreApplication::arguments().mid(1);
    for (int i = 0; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--seconds"))
            seconds = args[i + 1].toDouble();
        else if (args[i] == QLatin1String("--mib"))
            mib = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--runs"))
            runs = std::max(1, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--width"))
            width = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--shot"))
            shot = args[i + 1];
    }
    liveRun(seconds);
    drawTimes(width, shot);
    throughput(mib, runs);
    return 0;
}
