// bench/lines.cpp — what watching the modem lines costs and how soon a change shows. Three CPU figures:
// the whole window idle with a quiet port open (a pseudo-terminal: no lines, so no watch); the same
// plus the watch over a device whose driver reports changes, so the watch sleeps until one comes; and
// plus the watch over a device that must be read on a period. The devices are stand-ins whose readings
// make the same TIOCMGET system call on the pseudo-terminal. For each watch, the delay from a line's
// change to its lamp.
// Usage: lines [seconds]   (default 60, for each CPU figure)
#include "../tests/ptypair.h"
#include "app/application.h"
#include "app/mainwindow.h"
#include "benchsupport.h"
#include "serial/modemwatch.h"
#include "widgets/combo.h"
#include "widgets/linelamp.h"
#include "widgets/linespanel.h"
#include "../tests/windowparts.h"

#include <QApplication>
#include <QRandomGenerator>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <cstdio>

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>

namespace
{

// A device with lines: each reading is a real TIOCMGET call, its answer set by the bench. One that
// reports its changes sleeps in waitChange() until set() wakes it.
class StandIn : public ModemLines
{
public:
    StandIn(int fd, bool reports) : _fd(fd), _reports(reports) { [[maybe_unused]] const int r = pipe(_pipe); }
    ~StandIn() override
    {
        close(_pipe[0]);
        close(_pipe[1]);
    }
    int lines() override
    {
        int bits = 0;
        [[maybe_unused]] const int r = ioctl(_fd, TIOCMGET, &bits);
        return _value;
    }
    bool waitChange() override
    {
        if (!_reports)
            return false;
        pollfd report = {_pipe[0], POLLIN, 0};
        if (poll(&report, 1, -1) == 1) {
            char byte;
            return read(_pipe[0], &byte, 1) == 1;
        }
        return errno == EINTR;
    }
    bool setLines(unsigned, bool) override { return true; }
    bool setBreak(bool) override { return true; }
    void set(int value)
    {
        _value = value;
        if (_reports) [[maybe_unused]]
            const ssize_t n = write(_pipe[1], "c", 1);
    }

private:
    int _fd;
    bool _reports;
    int _pipe[2] = {-1, -1};
    std::atomic<int> _value{0};
};

struct WatchFigures {
    double cpu;
    QVector<double> delays; // sorted
};

// The panel shows the stand-in as the window's handler shows a port with lines.
WatchFigures watchFigures(MainWindow &w, StandIn &device, int seconds)
{
    LinesPanel *panel = part<LinesPanel>(w, "linesPanel");
    LinesControl control(device);
    control.opened();
    ModemWatch watch(device);
    QObject::connect(&watch, &ModemWatch::changed, &w, [&](int lines) {
        if (control.linesRead(lines))
            panel->showView(control.view());
    });
    watch.start();
    QTest::qWait(1000);
    WatchFigures figures;
    figures.cpu = eventLoopCpuPercent(seconds);

    // A change, then the time until the lamp shows it, measured on the GUI thread.
    QRandomGenerator random(7);
    for (int i = 0; i < 100; ++i) {
        QTest::qWait(int(random.bounded(10, 60)));
        const bool on = !panel->lampCts->isOn();
        QElapsedTimer clock;
        clock.start();
        device.set(on ? int(LINE_CTS) : 0);
        while (panel->lampCts->isOn() != on && clock.elapsed() < 1000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        figures.delays << clock.nsecsElapsed() / 1e6;
    }
    watch.join();
    std::sort(figures.delays.begin(), figures.delays.end());
    return figures;
}

void printWatch(const char *what, const WatchFigures &figures)
{
    double sum = 0;
    for (double d : figures.delays)
        sum += d;
    std::printf("  %-38s %6.3f %% of a core; change to lamp: mean %.1f ms, 99th %.1f ms, worst %.1f ms\n",
                what, figures.cpu, sum / figures.delays.size(), figures.delays.at(98), figures.delays.last());
}

} // namespace

int main(int argc, char **argv)
{
    BenchSetup setup;
    Application app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 60;

    PtyPair pty;
    MainWindow w;
    w.show();
    part<QDockWidget>(w, "dockWidget_Lines")->show();
    part<Combo>(w, "cmbPort")->setCurrentText(pty.slavePath());
    w.onOpen(true);
    if (!w.link().isOpen()) {
        std::fprintf(stderr, "could not open %s\n", qPrintable(pty.slavePath()));
        return 1;
    }
    QTest::qWait(1000); // let start-up work settle
    const double windowCpu = eventLoopCpuPercent(seconds);
    StandIn reporting(pty.slaveFd(), true);
    const WatchFigures sleeping = watchFigures(w, reporting, seconds);
    StandIn silent(pty.slaveFd(), false);
    const WatchFigures reading = watchFigures(w, silent, seconds);

    std::printf("idle over %d s\n", seconds);
    std::printf("  %-38s %6.3f %% of a core\n", "window, port open, no lines to watch", windowCpu);
    printWatch("plus a watch that sleeps until told", sleeping);
    printWatch("plus a watch that reads on a period", reading);
    w.closePort();
    return 0;
}
