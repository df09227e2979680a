// bench/lines.cpp — what watching the modem lines costs and how soon a change shows. Three figures:
// the CPU of the whole window idle with a quiet port open (a pseudo-terminal: no lines, so no watch);
// the CPU of the watch alone over a device that has lines (a stand-in whose reading makes the same
// TIOCMGET system call on the pseudo-terminal); and the delay from a line's change to its lamp.
// Usage: lines [seconds]   (default 60, for each of the two CPU figures)
#include "../tests/ptypair.h"
#include "app/mainwindow.h"
#include "benchsupport.h"
#include "serial/modemwatch.h"
#include "widgets/combo.h"
#include "widgets/linelamp.h"
#include "widgets/linespanel.h"

#include <QApplication>
#include <QRandomGenerator>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <cstdio>

#include <sys/ioctl.h>
#include <sys/resource.h>

namespace
{

// A device with lines: each reading is a real TIOCMGET call, its answer set by the bench.
class StandIn : public ModemLines
{
public:
    explicit StandIn(int fd) : _fd(fd) {}
    int lines() override
    {
        int bits = 0;
        [[maybe_unused]] const int r = ioctl(_fd, TIOCMGET, &bits);
        return value;
    }
    bool setLines(unsigned, bool) override { return true; }
    bool setBreak(bool) override { return true; }
    std::atomic<int> value{0};

private:
    int _fd;
};

} // namespace

int main(int argc, char **argv)
{
    BenchSetup setup;
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 60;

    PtyPair pty;
    MainWindow w;
    w.show();
    w.dockWidget_Lines->show();
    w.cmbPort->setCurrentText(pty.slavePath());
    w.onOpen(true);
    if (!w.serialport.isOpen()) {
        std::fprintf(stderr, "could not open %s\n", qPrintable(pty.slavePath()));
        return 1;
    }
    QTest::qWait(1000); // let start-up work settle
    const double windowCpu = eventLoopCpuPercent(seconds);

    // The panel shows the stand-in as the window's handler shows a port with lines.
    StandIn device(pty.slaveFd());
    LinesControl control(device);
    control.opened();
    ModemWatch watch(device);
    QObject::connect(&watch, &ModemWatch::changed, &w, [&](int lines) {
        if (control.linesRead(lines))
            w.linesPanel->showView(control.view());
    });
    watch.start();
    QTest::qWait(1000);
    const double watchedCpu = eventLoopCpuPercent(seconds);

    // A change, then the time until the lamp shows it, measured on the GUI thread.
    QRandomGenerator random(7);
    QVector<double> delays;
    for (int i = 0; i < 100; ++i) {
        QTest::qWait(int(random.bounded(10, 60)));
        const bool on = !w.linesPanel->lampCts->isOn();
        QElapsedTimer clock;
        clock.start();
        device.value = on ? int(LINE_CTS) : 0;
        while (w.linesPanel->lampCts->isOn() != on && clock.elapsed() < 1000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        delays << clock.nsecsElapsed() / 1e6;
    }
    watch.join();
    std::sort(delays.begin(), delays.end());
    double sum = 0;
    for (double d : delays)
        sum += d;

    std::printf("idle over %d s, %d ms between readings\n", seconds, ModemWatch::WATCH_PERIOD_MS);
    std::printf("  window, port open, no lines to watch   %6.3f %% of a core\n", windowCpu);
    std::printf("  same, plus the watch over a device     %6.3f %% of a core\n", watchedCpu);
    std::printf("change to lamp over %lld changes: mean %.1f ms, 99th %.1f ms, worst %.1f ms\n",
                static_cast<long long>(delays.size()), sum / delays.size(), delays.at(98), delays.last());
    w.closePort();
    return 0;
}
