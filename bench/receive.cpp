// bench/receive.cpp — how fast received bytes reach the log: random bytes pushed into a pseudo-terminal
// as fast as the program takes them, the real main window in HEX view with timestamps on.
// Prints throughput from the first byte written to the last byte shown, the worst event-loop stall,
// the time of the first and the last MiB, and resident memory per MiB received.
// Usage: receive [MiB ...]   (default 1 5 20)
#include "../tests/ptypair.h"
#include "app/mainwindow.h"
#include "widgets/combo.h"
#include "benchsupport.h"

#include <QApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <thread>

namespace {

const qint64 MiB = 1024 * 1024;

struct Result {
    double mibPerSecond;
    double worstStallMs;
    double firstMibMs;
    double lastMibMs;
    double residentPerMib;
};

Result run(int mib)
{
    PtyPair pty;
    MainWindow w;
    w.show();
    if (!QTest::qWaitForWindowExposed(&w))
        std::fprintf(stderr, "the window was not exposed\n");
    w.cmbBaudRate->setCurrentText(QStringLiteral("4000000"));
    w.cmbPort->setCurrentText(pty.slavePath());
    w.setTimestampEnabled(true);
    w.onOpen(true);
    const qint64 total = mib * MiB;
    QByteArray data(int(total), Qt::Uninitialized);
    QRandomGenerator generator(7);
    generator.fillRange(reinterpret_cast<quint32 *>(data.data()), int(total / 4));

    const double residentBefore = residentMiB();
    StallProbe stalls;
    QVector<qint64> mibDoneNs;
    QElapsedTimer clock;
    clock.start();
    stalls.start();
    std::thread device([&] { pty.write(data); });
    qint64 nextMark = MiB;
    while (qint64(w.RxTxCnt[0]) < total && clock.elapsed() < 600000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        while (qint64(w.RxTxCnt[0]) >= nextMark) {
            mibDoneNs.append(clock.nsecsElapsed());
            nextMark += MiB;
        }
    }
    const double seconds = clock.nsecsElapsed() / 1e9;
    stalls.stop();
    device.join();
    const double residentAfter = residentMiB();
    w.closePort();

    Result r;
    r.mibPerSecond = mib / seconds;
    r.worstStallMs = stalls.worstMs();
    r.firstMibMs = mibDoneNs.value(0) / 1e6;
    r.lastMibMs = mibDoneNs.size() > 1 ? (mibDoneNs.last() - mibDoneNs.value(mibDoneNs.size() - 2)) / 1e6 : r.firstMibMs;
    r.residentPerMib = (residentAfter - residentBefore) / mib;
    return r;
}

} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    Q_INIT_RESOURCE(resources);
    QApplication app(argc, argv);
    QList<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes << QByteArray(argv[i]).toInt();
    if (sizes.isEmpty())
        sizes = {1, 5, 20};
    std::printf("%6s %10s %14s %14s %13s %15s\n", "MiB", "MiB/s", "worst stall ms", "first MiB ms", "last MiB ms",
                "RSS MiB per MiB");
    for (int mib : sizes) {
        const Result r = run(mib);
        std::printf("%6d %10.2f %14.1f %14.1f %13.1f %15.2f\n", mib, r.mibPerSecond, r.worstStallMs, r.firstMibMs,
                    r.lastMibMs, r.residentPerMib);
        std::fflush(stdout);
    }
    return 0;
}
