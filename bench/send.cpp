// bench/send.cpp — periodic sending as the device sees it, while the receiver takes a steady 100 KB/s
// stream: median and 99th-percentile interval between sends at 10 ms and 100 ms periods over 10 s, and
// sends lost against the period; the time to send 1 MB of hex text through transmitHex; and the longest
// the event loop stood still while a file went to a device reading at 115200's pace (11.5 KB/s; 200 KB
// by default keeps the run under 20 s, --file-kb 1000 sends 1 MB in about 90 s); with --big-mb N, also the
// stall and the memory peak while a sparse file of N MB goes to a device that takes all it gets.
// Usage: send [--file-kb N] [--big-mb N] [seconds]   (defaults 200, none and 10)
#include "../tests/ptypair.h"
#include "app/application.h"
#include "app/mainwindow.h"
#include "transmit/sendqueue.h"
#include "widgets/combo.h"
#include "benchsupport.h"
#include "../tests/windowparts.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <functional>
#include <thread>

namespace
{

struct Periods {
    double medianMs;
    double p99Ms;
    int sends;
    int expected;
};

// The device: streams 100 KB/s to the program and timestamps every byte the program sends.
Periods measure(MainWindow &w, PtyPair &pty, int periodMs, int seconds)
{
    std::atomic<bool> running{true};
    QVector<qint64> arrivals;
    QElapsedTimer clock;
    clock.start();
    std::thread device([&] {
        const QByteArray block(1000, 'r');
        qint64 nextBlockNs = 0;
        while (running) {
            if (clock.nsecsElapsed() >= nextBlockNs) {
                pty.write(block);
                nextBlockNs += 10'000'000; // 1000 bytes every 10 ms
            }
            pollfd p{pty.masterFd(), POLLIN, 1};
            if (poll(&p, 1, 1) > 0) {
                char buffer[256];
                const ssize_t n = ::read(pty.masterFd(), buffer, sizeof buffer);
                for (ssize_t i = 0; i < n; ++i)
                    arrivals.append(clock.nsecsElapsed());
            }
        }
    });
    part<QTextEdit>(w, "txtEdtInput")->setPlainText(QStringLiteral("55"));
    part<QSpinBox>(w, "spnPeriod")->setValue(periodMs);
    if (!w.sendPane().loopMode())
        w.onLoopChanged();
    const qint64 startNs = clock.nsecsElapsed();
    w.onSend();
    QTest::qWait(seconds * 1000);
    w.onSend();
    const qint64 stopNs = clock.nsecsElapsed();
    QTest::qWait(100);
    running = false;
    device.join();

    QVector<double> intervals;
    for (int i = 1; i < arrivals.size(); ++i)
        intervals.append((arrivals[i] - arrivals[i - 1]) / 1e6);
    std::sort(intervals.begin(), intervals.end());
    Periods r;
    r.medianMs = intervals.isEmpty() ? 0 : intervals[intervals.size() / 2];
    r.p99Ms = intervals.isEmpty()
                  ? 0
                  : intervals[std::min<int>(intervals.size() - 1, int(intervals.size() * 0.99))];
    r.sends = arrivals.size();
    r.expected = int((stopNs - startNs) / (periodMs * 1'000'000LL)) + 1;
    return r;
}

// Starts a send from inside the event loop and turns it until every send is done. Returns the longest
// the loop went without turning, the send call included, and the whole time in `totalMs`.
qint64 worstStallMs(MainWindow &w, const std::function<void()> &startSend, qint64 &totalMs)
{
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    qint64 worst = 0;
    QEventLoop loop;
    QTimer tick;
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        worst = std::max(worst, now - last);
        last = now;
        if (w.sendQueue().idle())
            loop.quit();
    });
    QTimer::singleShot(0, [&] {
        last = clock.nsecsElapsed();
        startSend();
        tick.start();
    });
    loop.exec();
    totalMs = clock.elapsed();
    return worst / 1000000;
}

} // namespace

int main(int argc, char *argv[])
{
    BenchSetup setup;
    Application app(argc, argv);
    int seconds = 10;
    int fileKb = 200;
    int bigMb = 0;
    const QStringList args = QCoreApplication::arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--file-kb") && i + 1 < args.size())
            fileKb = std::max(1, args[++i].toInt());
        else if (args[i] == QLatin1String("--big-mb") && i + 1 < args.size())
            bigMb = std::max(1, args[++i].toInt());
        else
            seconds = std::max(1, args[i].toInt());
    }

    PtyPair pty;
    MainWindow w;
    part<QComboBox>(w, "cmbBaudRate")->setCurrentText(QStringLiteral("115200"));
    part<Combo>(w, "cmbPort")->setCurrentText(pty.slavePath());
    w.onOpen(true);

    std::printf("%10s %12s %12s %8s %10s\n", "period ms", "median ms", "p99 ms", "sends", "expected");
    for (int period : {10, 100}) {
        const Periods r = measure(w, pty, period, seconds);
        std::printf("%10d %12.2f %12.2f %8d %10d\n", period, r.medianMs, r.p99Ms, r.sends, r.expected);
        std::fflush(stdout);
    }

    // 1 MB of hex text: the device drains it as fast as the pty allows.
    QString text;
    text.reserve(3 * 1000 * 1000);
    for (int i = 0; i < 1000 * 1000; ++i)
        text += QStringLiteral("%1 ").arg(i & 0xFF, 2, 16, QLatin1Char('0'));
    std::atomic<bool> draining{true};
    std::thread drain([&] {
        while (draining)
            pty.readAll(), usleep(200);
    });
    part<QComboBox>(w, "cmbBaudRate")->setCurrentText(QStringLiteral("4000000"));
    qint64 ms = 0;
    int sent = 0;
    qint64 stall = worstStallMs(
        w, [&] { sent = w.transmitHex(text, false); }, ms);
    draining = false;
    drain.join();
    std::printf("transmitHex of 1 MB hex text: %d bytes in %lld ms, worst event-loop stall %lld ms\n", sent,
                static_cast<long long>(ms), static_cast<long long>(stall));

    // A file from a quick-send row to a device that reads 115 bytes every 10 ms.
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("image.bin")));
    file.open(QIODevice::WriteOnly);
    file.write(QByteArray(fileKb * 1000, '\x5A'));
    file.close();
    part<QComboBox>(w, "cmbBaudRate")->setCurrentText(QStringLiteral("115200"));
    w.initQuickSendButton(0, QStringLiteral("image"), QStringLiteral("BF"), file.fileName());
    std::atomic<bool> reading{true};
    std::thread device([&] {
        char buffer[115];
        while (reading) {
            [[maybe_unused]] const ssize_t n = ::read(pty.masterFd(), buffer, sizeof buffer);
            usleep(10 * 1000);
        }
    });
    const quint64 before = w.logSink().sentCount();
    stall = worstStallMs(
        w, [&] { w.onQuickSend(0); }, ms);
    reading = false;
    device.join();
    std::printf("%d KB file at 11.5 KB/s: %llu bytes in %lld ms, worst event-loop stall %lld ms\n", fileKb,
                static_cast<unsigned long long>(w.logSink().sentCount() - before), static_cast<long long>(ms),
                static_cast<long long>(stall));

    if (bigMb > 0) {
        QFile big(dir.filePath(QStringLiteral("big.bin")));
        big.open(QIODevice::WriteOnly);
        big.resize(qint64(bigMb) * 1000 * 1000); // sparse: reading it costs no disk; as text, NULs
        big.close();
        part<QComboBox>(w, "cmbBaudRate")->setCurrentText(QStringLiteral("4000000"));
        std::atomic<bool> sinking{true};
        std::thread sink([&] {
            char buffer[64 * 1024];
            while (sinking) {
                pollfd p{pty.masterFd(), POLLIN, 0};
                if (poll(&p, 1, 10) > 0) [[maybe_unused]]
                    const ssize_t n = ::read(pty.masterFd(), buffer, sizeof buffer);
            }
        });
        for (const char *mode : {"BF", "AF"}) {
            w.initQuickSendButton(1, QStringLiteral("big"), QString::fromLatin1(mode), big.fileName());
            const double residentBefore = residentMiB();
            resetPeakResident();
            const quint64 sentBefore = w.logSink().sentCount();
            stall = worstStallMs(
                w, [&] { w.onQuickSend(1); }, ms);
            std::printf(
                "%d MB sparse file in %s to a fast sink: %llu bytes in %lld ms, worst event-loop stall "
                "%lld ms, resident %.0f MiB before, peak %.0f MiB\n",
                bigMb, mode, static_cast<unsigned long long>(w.logSink().sentCount() - sentBefore),
                static_cast<long long>(ms), static_cast<long long>(stall), residentBefore, peakResidentMiB());
            std::fflush(stdout);
        }
        sinking = false;
        sink.join();
    }
    w.closePort();
    return 0;
}
