// bench/reconnect.cpp — "Reconnect automatically" on a pseudo-terminal behind a symlink: how long after the
// device's return the port is open again, and what a wait costs in CPU (against a quiet open port).
// Usage: reconnect [cycles] [seconds of each CPU measurement]   (default 20 and 10)
#include "../tests/pointlink.h"
#include "../tests/ptypair.h"
#include "app/application.h"
#include "app/mainwindow.h"
#include "widgets/combo.h"
#include "benchsupport.h"
#include "../tests/windowparts.h"

#include <QApplication>
#include <QtTest>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include <sys/resource.h>

int main(int argc, char *argv[])
{
    BenchSetup setup;
    Application app(argc, argv);
    const int cycles = argc > 1 ? QByteArray(argv[1]).toInt() : 20;
    const int seconds = argc > 2 ? QByteArray(argv[2]).toInt() : 10;

    const QString link = setup.home.filePath(QStringLiteral("board"));
    std::vector<std::unique_ptr<PtyPair>> ptys;
    ptys.push_back(std::make_unique<PtyPair>());
    pointLink(link, ptys.back()->slavePath());

    MainWindow w;
    w.show();
    if (!QTest::qWaitForWindowExposed(&w))
        std::fprintf(stderr, "the window was not exposed\n");
    part<QAction>(w, "actionReconnect")->setChecked(true);
    part<Combo>(w, "cmbPort")->setCurrentText(link);
    w.onOpen(true);
    if (!w.link().isOpen()) {
        std::fprintf(stderr, "the port did not open\n");
        return 1;
    }
    const double openQuiet = eventLoopCpuPercent(seconds);

    std::vector<double> latencies;
    double waiting = 0;
    for (int cycle = 0; cycle < cycles; ++cycle) {
        ptys.back()->closeMaster();
        if (!waitFor([&] { return !w.link().isOpen(); }, 5000)) {
            std::fprintf(stderr, "the port did not close\n");
            return 1;
        }
        if (cycle == 0)
            waiting = eventLoopCpuPercent(seconds);
        else // returns at a different moment of the look interval each time
            QTest::qWait(300 + 37 * cycle % 250);
        ptys.push_back(std::make_unique<PtyPair>());
        QElapsedTimer clock;
        clock.start();
        pointLink(link, ptys.back()->slavePath());
        if (!waitFor([&] { return w.link().isOpen(); }, 5000)) {
            std::fprintf(stderr, "the port did not reopen\n");
            return 1;
        }
        latencies.push_back(clock.nsecsElapsed() / 1e6);
    }
    std::sort(latencies.begin(), latencies.end());
    double sum = 0;
    for (double ms : latencies)
        sum += ms;
    std::printf("reconnect on a pty behind a symlink, %d returns\n", cycles);
    std::printf("  reopen after return, ms: min %.1f, mean %.1f, max %.1f\n", latencies.front(),
                sum / latencies.size(), latencies.back());
    std::printf("  CPU over %d s, %% of one core: open and quiet %.2f, waiting for the device %.2f\n",
                seconds, openQuiet, waiting);
    w.close();
    return 0;
}
