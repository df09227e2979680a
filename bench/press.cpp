// bench/press.cpp — how soon the window answers a screen reader's press of "Clear Log" while a device
// streams at full speed: the real main window on a pseudo-terminal at 4000000 baud, Qt's AT-SPI bridge
// on, and bench/a11y-press.py pressing the button through AT-SPI, as a screen reader does, a few
// seconds apart. Prints each press's time to its answer, the log's size then, and the GUI event loop's
// worst stall over the run.
//
// Usage: press [--runs N] [--gap SECONDS] [--mode hex|ascii] [--paced | --no-stream]
//   default: 5 presses 2 s apart, HEX view, the device writing as fast as the program takes the bytes
//   (a pseudo-terminal has no baud rate). --paced keeps to the line's pace, 400,000 bytes a second;
//   --no-stream presses with no data coming, for comparison.
//   With --reader the listener reads the log's whole text at each text event, as a screen reader
//   showing a text field does: bench/a11y-session.sh --listener --reader build/bench/press
//   Needs the accessibility bus and a listener: bench/a11y-session.sh --listener build/bench/press
#include "../tests/ptypair.h"
#include "app/application.h"
#include "app/mainwindow.h"
#include "widgets/combo.h"
#include "benchsupport.h"
#include "../tests/windowparts.h"

#include <QProcess>
#include <QTextDocument>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace
{

// 4000000 baud, 10 bits a byte on the line.
const double LINE_BYTES_PER_SECOND = 400000;

struct Options {
    int runs = 5;
    double gapSeconds = 2;
    int mode = VIEWMODE_HEX_UPPERCASE;
    bool stream = true;
    double bytesPerSecond = 0; // as fast as the program takes them
};

// Plays a device that never pauses: random bytes at the line's pace (or, with a pace of 0, as fast as
// the program takes them), until stopped.
class Device
{
public:
    Device(PtyPair &pty, double bytesPerSecond) : _pty(pty), _bytesPerSecond(bytesPerSecond) {}
    ~Device() { stop(); }
    void start()
    {
        _thread = std::thread([this] {
            QByteArray bytes(64 * 1024, Qt::Uninitialized);
            QRandomGenerator generator(7);
            generator.fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
            QElapsedTimer paced;
            paced.start();
            for (qint64 sent = 0; !_stop;) {
                if (_bytesPerSecond <= 0) {
                    if (!_pty.write(bytes))
                        return;
                    continue;
                }
                const qint64 due = qint64(paced.nsecsElapsed() / 1e9 * _bytesPerSecond);
                for (; sent < due; sent += 4096)
                    if (!_pty.write(bytes.left(4096)))
                        return;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    }
    void stop()
    {
        _stop = true;
        if (_thread.joinable())
            _thread.join();
    }

private:
    PtyPair &_pty;
    double _bytesPerSecond;
    std::atomic<bool> _stop{false};
    std::thread _thread;
};

} // namespace

int main(int argc, char *argv[])
{
    BenchSetup setup;
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    Application app(argc, argv);
    Options options;
    const QStringList args = QCoreApplication::arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        const QString next = args.value(i + 1);
        if (a == QLatin1String("--runs")) {
            options.runs = next.toInt();
            ++i;
        } else if (a == QLatin1String("--gap")) {
            options.gapSeconds = next.toDouble();
            ++i;
        } else if (a == QLatin1String("--mode") &&
                   (next == QLatin1String("hex") || next == QLatin1String("ascii"))) {
            options.mode = next == QLatin1String("hex") ? VIEWMODE_HEX_UPPERCASE : VIEWMODE_ASCII;
            ++i;
        } else if (a == QLatin1String("--paced")) {
            options.bytesPerSecond = LINE_BYTES_PER_SECOND;
        } else if (a == QLatin1String("--no-stream")) {
            options.stream = false;
        } else {
            std::fprintf(stderr, "unknown option %s\n", qPrintable(a));
            return 2;
        }
    }

    PtyPair pty;
    MainWindow w;
    w.show();
    if (!QTest::qWaitForWindowExposed(&w))
        std::fprintf(stderr, "the window was not exposed\n");
    part<QComboBox>(w, "cmbBaudRate")->setCurrentText(QStringLiteral("4000000"));
    part<Combo>(w, "cmbPort")->setCurrentText(pty.slavePath());
    w.logSink().setViewMode(options.mode);
    w.setTimestampEnabled(true);
    w.onOpen(true);
    const bool accessible = waitForAccessibility();
    const char *stream = !options.stream              ? "no data"
                         : options.bytesPerSecond > 0 ? "full-speed stream at 4000000 baud's pace"
                                                      : "stream as fast as it is taken";
    std::printf("view %s, %s, accessibility %s\n", options.mode == VIEWMODE_ASCII ? "ASCII" : "HEX", stream,
                accessible ? "on" : "OFF (no accessibility bus answered)");
    std::fflush(stdout);

    Device device(pty, options.bytesPerSecond);
    StallProbe stalls;
    QVector<double> pressMs;
    QProcess client;
    client.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QObject::connect(&client, &QProcess::readyReadStandardOutput, [&] {
        while (client.canReadLine()) {
            const QString line = QString::fromUtf8(client.readLine()).trimmed();
            if (line == QLatin1String("ready")) {
                if (options.stream)
                    device.start();
                stalls.start();
                // Pressed once the log holds a few seconds of the stream.
                QTimer::singleShot(3000, &client, [&client] { client.write("go\n"); });
            } else if (line.startsWith(QLatin1String("press "))) {
                pressMs.append(line.section(QLatin1Char(' '), 1, 1).toDouble());
                std::printf("%s; log then %lld characters, %llu bytes received\n", qPrintable(line),
                            qint64(part<LogEdit>(w, "txtEdtOutput")->document()->characterCount() - 1),
                            qulonglong(w.logSink().receivedCount()));
            } else {
                std::printf("%s\n", qPrintable(line));
            }
            std::fflush(stdout);
        }
    });
    QEventLoop loop;
    QObject::connect(&client, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), &loop,
                     &QEventLoop::quit);
    QObject::connect(&client, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    client.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(KOLVANE_BENCH_DIR "/a11y-press.py"), QStringLiteral("Clear Log"),
                  QString::number(options.runs), QString::number(options.gapSeconds)});
    loop.exec();
    stalls.stop();
    device.stop();
    w.closePort();

    if (pressMs.isEmpty()) {
        std::printf("no press was answered\n");
        return 1;
    }
    std::sort(pressMs.begin(), pressMs.end());
    std::printf("press of Clear Log, %d runs: min %.1f ms, median %.1f ms, max %.1f ms; worst event-loop "
                "stall %.1f ms\n",
                int(pressMs.size()), pressMs.first(), pressMs.at(pressMs.size() / 2), pressMs.last(),
                stalls.worstMs());
    return 0;
}
