// bench/soak.cpp — a long run of ordinary use: a device streams about 11.5 KB/s with random pauses while
// the program sends "55 AA" every 10 ms in loop mode and echoes each send into the log (HEX view,
// timestamps on). Checks byte-exact accounting both ways and prints resident memory at the start, the
// middle and the end, its growth per MiB received, per log line and against the log's own text (two
// bytes a character), the worst event-loop stall, and the totals.
// Usage: soak [--log-file PATH] [seconds]   (default 600)
//   --log-file also appends the log to PATH (emptied first), as "Log to file" does: its memory counts.
#include "../tests/ptypair.h"
#include "app/application.h"
#include "app/mainwindow.h"
#include "widgets/combo.h"
#include "benchsupport.h"
#include "../tests/windowparts.h"

#include <QApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <thread>

namespace
{

const int StreamBytesPerSecond = 11520; // a 115200 baud line kept busy

// The device: writes the stream in 10 ms slices, now and then falls silent for up to half a second
// (the stream then catches up, so the average rate holds), and counts every byte the program sends.
class Device
{
public:
    explicit Device(PtyPair &pty) : _pty(pty) {}

    void run(const std::atomic<bool> &streaming, const std::atomic<bool> &running)
    {
        QRandomGenerator random(11);
        QElapsedTimer clock;
        clock.start();
        qint64 pauseUntilNs = 0;
        QByteArray slice;
        while (running) {
            const qint64 now = clock.nsecsElapsed();
            if (streaming) {
                const qint64 owedBytes =
                    now / 1000 * StreamBytesPerSecond / 1'000'000 - qint64(written.load());
                if (now >= pauseUntilNs) {
                    if (random.bounded(400) == 0)
                        pauseUntilNs = now + qint64(random.bounded(500)) * 1'000'000;
                    const int n = int(std::min<qint64>(owedBytes, 4096));
                    if (n > 0) {
                        slice.resize(n);
                        for (char &c : slice)
                            c = char(random.bounded(256));
                        if (_pty.write(slice))
                            written += quint64(n);
                    }
                }
            }
            pollfd p{_pty.masterFd(), POLLIN, 0};
            if (poll(&p, 1, 10) > 0) {
                char buffer[4096];
                const ssize_t n = ::read(_pty.masterFd(), buffer, sizeof buffer);
                if (n > 0)
                    read += quint64(n);
            }
        }
    }

    std::atomic<quint64> written{0};
    std::atomic<quint64> read{0};

private:
    PtyPair &_pty;
};

} // namespace

int main(int argc, char *argv[])
{
    BenchSetup setup;
    Application app(argc, argv);
    int seconds = 600;
    QString logFile;
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--log-file") == 0 && i + 1 < argc)
            logFile = QString::fromLocal8Bit(argv[++i]);
        else
            seconds = QByteArray(argv[i]).toInt();
    }

    PtyPair pty;
    MainWindow w;
    w.show();
    if (!QTest::qWaitForWindowExposed(&w))
        std::fprintf(stderr, "the window was not exposed\n");
    part<QComboBox>(w, "cmbBaudRate")->setCurrentText(QStringLiteral("115200"));
    part<Combo>(w, "cmbPort")->setCurrentText(pty.slavePath());
    w.setTimestampEnabled(true);
    part<QRadioButton>(w, "rdoHEX")->setChecked(true);
    part<QTextEdit>(w, "txtEdtInput")->setPlainText(QStringLiteral("55 AA"));
    part<QSpinBox>(w, "spnPeriod")->setValue(10);
    if (!logFile.isEmpty()) {
        QFile::remove(logFile);
        if (!w.startLogFile(logFile)) {
            std::fprintf(stderr, "cannot log to %s\n", qPrintable(logFile));
            return 1;
        }
    }
    w.onOpen(true);
    if (!w.link().isOpen()) {
        std::fprintf(stderr, "the port did not open\n");
        return 1;
    }
    if (!w.sendPane().loopMode())
        w.onLoopChanged();

    Device device(pty);
    std::atomic<bool> streaming{true};
    std::atomic<bool> running{true};
    std::thread deviceThread([&] { device.run(streaming, running); });

    const double residentStart = residentMiB();
    double residentMiddle = 0;
    StallProbe stalls;
    stalls.start();
    w.onSend(); // starts the periodic send
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < seconds * 1000LL) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (residentMiddle == 0 && clock.elapsed() >= seconds * 500LL)
            residentMiddle = residentMiB();
    }
    stalls.stop();
    const double worstStall = stalls.worstMs();
    const double worstStallAt = stalls.worstAtSeconds();
    w.onSend(); // stops it
    streaming = false;

    // Let the last bytes of both directions arrive, then compare the counts.
    const bool rxSettled = waitFor([&] { return w.logSink().receivedCount() == device.written; }, 10000);
    const bool txSettled = waitFor([&] { return device.read == w.logSink().sentCount(); }, 10000);
    QTest::qWait(200);
    running = false;
    deviceThread.join();
    const double residentEnd = residentMiB();
    const quint64 rx = w.logSink().receivedCount();
    const quint64 tx = w.logSink().sentCount();
    const int logLines =
        part<LogEdit>(w, "txtEdtOutput")->document()->blockCount() - 1; // the last one is empty
    const double textMiB =
        2.0 * double(part<LogEdit>(w, "txtEdtOutput")->document()->characterCount()) / (1024.0 * 1024.0);
    const double growthMiB = residentEnd - residentStart;
    w.closePort();

    std::printf("soak for %d s at %d B/s with 10 ms periodic send%s\n", seconds, StreamBytesPerSecond,
                logFile.isEmpty() ? "" : qPrintable(QStringLiteral(", logging to ") + logFile));
    std::printf("  device wrote %llu bytes, RX counter %llu: %s\n", (unsigned long long)device.written.load(),
                (unsigned long long)rx, rxSettled && rx == device.written ? "exact" : "MISMATCH");
    std::printf("  TX counter %llu bytes, device read %llu: %s (%llu sends)\n", (unsigned long long)tx,
                (unsigned long long)device.read.load(), txSettled && tx == device.read ? "exact" : "MISMATCH",
                (unsigned long long)(tx / 2));
    std::printf("  resident memory MiB: start %.1f, middle %.1f, end %.1f\n", residentStart, residentMiddle,
                residentEnd);
    std::printf("  worst event-loop stall: %.1f ms, %.0f s into the run\n", worstStall, worstStallAt);
    std::printf("  log lines at the end: %d, their text %.1f MiB as UTF-16\n", logLines, textMiB);
    std::printf(
        "  resident growth: %.1f MiB per MiB received, %.0f bytes per log line, %.2f times the text\n",
        growthMiB * 1024.0 * 1024.0 / double(std::max<quint64>(rx, 1)),
        growthMiB * 1024.0 * 1024.0 / std::max(logLines, 1), growthMiB / std::max(textMiB, 1e-9));
    return rxSettled && txSettled && rx == device.written && tx == device.read ? 0 : 1;
}
