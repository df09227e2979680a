// bench/receive.cpp — how fast received bytes reach the log: bytes pushed into a pseudo-terminal as fast
// as the program takes them, the real main window shown, timestamps on unless asked otherwise.
// Prints, per size: throughput from the first byte written to the last byte shown, the time of the
// first and the last MiB, the worst event-loop stall, resident memory per MiB received, the GUI
// thread's busy share, the CPU seconds of the whole process and the mean chunk size. A reference row shows
// the same stream in the pane as first written (three insertPlainText calls per chunk, Qt's own document
// layout), measured in the same run. Finally the CPU cost of an open port with no data.
//
// Usage: receive [--mode hex|ascii|hex+ascii|terminal] [--mib N]... [--reference|--no-reference]
//                [--source pty|process|direct] [--no-timestamps] [--lines] [--rate KIB_PER_SECOND]
//                [--idle SECONDS] [--accessible] [--log-file PATH] [--log-format text|raw|both]
//                [--width PIXELS] [--shot PNG] [N ...]
//   default: HEX, 1 5 20 MiB from the pseudo-terminal, a reference row for the first size, 10 s idle.
//   --source pty writes the pseudo-terminal from a thread of this process; --source process from a
//   process of its own (bench/feeder), as a device's driver or another program does: the two share the
//   machine's cores differently, and only the second is what users get.
//   --source direct posts 4 KiB chunks straight to the window, without the receiver and its waits:
//   what the pane alone can take.
//   --rate makes the device send at that pace, as a real line would: the GUI busy share then tells
//   what showing an ordinary stream costs.
//   --accessible turns Qt's AT-SPI bridge on (QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1), as a screen reader
//   would; it needs a session bus with the accessibility bus (bench/a11y-session.sh sets one up). The
//   first line says whether accessibility was on.
//   --log-file adds a row per size with the log also going to PATH (emptied first), and its file lag:
//   the longest time from a line shown to the line in the file, and that time after the last line.
//   --log-format says what that file holds: the log's text as shown (text, the default), the bytes as
//   received (raw: its lag is from a byte counted to the byte in the file), or a row of each (both).
//   --lines adds a row per size with the log's lines split at the device's line ends ("Split lines at
//   line ends");
//   --no-timestamps shows the chunks without their times; --width gives the window that width (a narrow
//   one wraps the log's lines more often).
//   --mode terminal shows the stream in the Terminal view: device-log lines, plain and with colour
//   sequences, and the same plain lines in the ASCII view beside them for comparison; no reference row.
//   --shot saves a picture of the window showing the end of the log to PNG after each size's log row
//   (the last size's stays): where the log is too tall to paint, the pane shows white.
#include "../tests/ptypair.h"
#include "app/application.h"
#include "app/mainwindow.h"
#include "widgets/combo.h"
#include "benchsupport.h"
#include "../tests/windowparts.h"

#include <QAccessible>
#include <QFileInfo>
#include <QApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTextDocument>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

#include <csignal>
#include <ctime>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

namespace
{

const qint64 MiB = 1024 * 1024;

enum class Source { Thread, Process, Direct };

struct Options {
    int mode = VIEWMODE_HEX_UPPERCASE;
    Source source = Source::Thread;
    QList<int> sizes;
    int referenceRows = 1; // how many sizes, from the first, also get a reference row
    double idleSeconds = 10;
    double kibPerSecond = 0; // 0: as fast as the program takes them
    bool accessible = false;
    QString logFile;                                      // empty: no row with a log file
    QList<LogFileFormat> logFormats{LogFileFormat::Text}; // a row with the log file for each
    bool timestamps = true;
    bool linesRow = false;    // a row per size with the lines split at their ends
    bool splitLines = false;  // this run splits them
    int width = 0;            // 0: the window's own width
    QString shot;             // empty: no picture of the window
    bool deviceLines = false; // the lines of a device's own log, as a terminal gets them
    bool colour = false;      // those lines with colour sequences
};

struct Result {
    double mibPerSecond = 0;
    double worstStallMs = 0;
    double firstMibMs = 0;
    double lastMibMs = 0;
    double residentPerMib = 0;
    double guiBusy = 0;
    double cpuSeconds = 0;
    double meanChunk = 0;
    double fileLagMs = -1; // no log file
    double lastFileLagMs = -1;
};

// How far the log file is behind the pane: each size of the shown text (or, for a file of the bytes as
// received, each count of bytes received) waits until the file has as much. Every character of the
// benchmark's text is one byte in the file.
class FileLag
{
public:
    FileLag(MainWindow &w, const QString &path, LogFileFormat format) : _w(w), _path(path), _format(format)
    {
        _clock.start();
    }
    // Looks once; true when the file has all that is shown.
    bool sample()
    {
        const qint64 now = _clock.nsecsElapsed();
        const qint64 shown = _format == LogFileFormat::Raw
                                 ? qint64(_w.logSink().receivedCount())
                                 : part<LogEdit>(_w, "txtEdtOutput")->document()->characterCount() - 1;
        if (_shown.isEmpty() || _shown.last().second < shown)
            _shown.append({now, shown});
        const qint64 written = QFileInfo(_path).size();
        while (!_shown.isEmpty() && _shown.first().second <= written) {
            _worstNs = std::max(_worstNs, now - _shown.first().first);
            _lastNs = now - _shown.first().first;
            _shown.removeFirst();
        }
        return _shown.isEmpty();
    }
    double worstMs() const { return _worstNs / 1e6; }
    double lastMs() const { return _lastNs / 1e6; }

private:
    MainWindow &_w;
    QString _path;
    LogFileFormat _format;
    QElapsedTimer _clock;
    QList<QPair<qint64, qint64>> _shown; // when the text reached a size, and the size
    qint64 _worstNs = 0;
    qint64 _lastNs = 0;
};

// Lines a device logs to its console: "T=000123.456 ADC0=0x1A2B ADC1=0x3C4D STATE=RUN", the time and the
// values changing; with `colour`, each field in a colour of its own as such a console paints it.
QByteArray makeDeviceLines(qint64 total, bool colour)
{
    QRandomGenerator generator(7);
    static const char *const states[] = {"RUN", "IDLE", "WAIT", "FAULT"};
    QByteArray data;
    data.reserve(int(total + 256));
    for (qint64 ms = 123456; data.size() < total; ms += 1 + generator.bounded(20)) {
        const QByteArray time = QByteArray::number(ms / 1000).rightJustified(6, '0') + '.' +
                                QByteArray::number(ms % 1000).rightJustified(3, '0');
        const QByteArray adc0 =
            QByteArray::number(generator.bounded(0x10000), 16).toUpper().rightJustified(4, '0');
        const QByteArray adc1 =
            QByteArray::number(generator.bounded(0x10000), 16).toUpper().rightJustified(4, '0');
        const QByteArray state = states[generator.bounded(4)];
        if (colour)
            data += "\x1b[2mT=" + time + "\x1b[0m ADC0=\x1b[33m0x" + adc0 + "\x1b[0m ADC1=\x1b[33m0x" + adc1 +
                    "\x1b[0m STATE=\x1b[1;" + (state == "FAULT" ? "31m" : "32m") + state + "\x1b[0m\r\n";
        else
            data += "T=" + time + " ADC0=0x" + adc0 + " ADC1=0x" + adc1 + " STATE=" + state + "\r\n";
    }
    data.truncate(int(total));
    return data;
}

QByteArray makeData(qint64 total, bool ascii)
{
    QRandomGenerator generator(7);
    if (!ascii) {
        QByteArray data(int(total), Qt::Uninitialized);
        generator.fillRange(reinterpret_cast<quint32 *>(data.data()), int(total / 4));
        return data;
    }
    // Device-log text: short lines with a tick, a tag and a few values.
    QByteArray data;
    data.reserve(int(total + 128));
    static const char *const tags[] = {"app", "wifi", "sensor", "main", "uart"};
    for (qint64 tick = 1000; data.size() < total; tick += 1 + generator.bounded(7)) {
        data += QByteArray("I (") + QByteArray::number(tick) + ") " + tags[generator.bounded(5)] +
                ": sensor=" + QByteArray::number(generator.bounded(4096)) +
                ", value=" + QByteArray::number(generator.bounded(100000) / 100.0, 'f', 2) + "\r\n";
    }
    data.truncate(int(total));
    return data;
}

// The pane as it was first written: each chunk straight from the receiver into the QTextEdit.
void connectReference(MainWindow &w)
{
    part<LogEdit>(w, "txtEdtOutput")->document()->setDocumentLayout(nullptr); // Qt's own layout
    QObject::disconnect(&w.link().reader(), &ReaderThread::read, &w, &MainWindow::queueReceived);
    QObject::connect(&w.link().reader(), &ReaderThread::read, &w, [&w](const RxChunk &chunk) {
        QTextEdit *pane = part<LogEdit>(w, "txtEdtOutput");
        w.logSink().countReceived(chunk.data.size());
        w.updateRxTxCnt();
        pane->moveCursor(QTextCursor::End);
        pane->setTextColor(QColor(QStringLiteral("#800000")));
        const QString ts = chunk.tsUsec >= 0 ? timestampText(chunk.tsUsec) : QString();
        pane->insertPlainText(ts);
        pane->setTextColor(QColor(QStringLiteral("#000000")));
        const int indent = w.logSink().viewMode() == VIEWMODE_HEX_ASCII ? ts.size() : 0;
        pane->insertPlainText(indentRows(chunkText(chunk.data, w.logSink().viewMode()), indent));
        pane->insertPlainText(QStringLiteral("\n"));
        pane->moveCursor(QTextCursor::End);
        w.link().reader().chunkShown(chunk.data.size());
    });
}

// Plays the device from a process of its own (bench/feeder beside this program): the bytes go to a
// file it reads, and it writes them into the pseudo-terminal's master once told to go, as fast as they
// are taken or at `kibPerSecond` when that is above 0. Started before the clock, so that its start
// is not counted.
class DeviceProcess
{
public:
    DeviceProcess(int master, const QByteArray &data, double kibPerSecond)
    {
        if (!_data.open() || _data.write(data) != data.size() || !_data.flush() ||
            pipe2(_go, O_CLOEXEC) != 0) {
            std::fprintf(stderr, "cannot prepare the device process\n");
            return;
        }
        const QByteArray program = QFile::encodeName(QCoreApplication::applicationDirPath() + "/feeder");
        const QByteArray file = QFile::encodeName(_data.fileName());
        const QByteArray rate = QByteArray::number(kibPerSecond);
        char *const argv[] = {const_cast<char *>(program.constData()), const_cast<char *>(file.constData()),
                              const_cast<char *>(rate.constData()), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, _go[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, master, STDOUT_FILENO);
        if (posix_spawn(&_pid, program.constData(), &actions, nullptr, argv, environ) != 0) {
            std::fprintf(stderr, "cannot start %s\n", program.constData());
            _pid = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
    }

    ~DeviceProcess()
    {
        for (int fd : _go)
            if (fd >= 0)
                close(fd);
    }

    void go()
    {
        if (_pid > 0 && ::write(_go[1], "g", 1) != 1)
            std::fprintf(stderr, "the device process did not start writing\n");
    }

    // Ends it: at once when its bytes will not be taken.
    void finish(bool allTaken)
    {
        if (_pid <= 0)
            return;
        if (!allTaken)
            kill(_pid, SIGKILL);
        waitpid(_pid, nullptr, 0);
        _pid = -1;
    }

private:
    QTemporaryFile _data;
    int _go[2] = {-1, -1};
    pid_t _pid = -1;
};

Result run(int mib, const Options &options, bool reference, const QString &logFile = QString(),
           LogFileFormat logFormat = LogFileFormat::Text)
{
    PtyPair pty;
    MainWindow w;
    if (options.width > 0)
        w.resize(options.width, w.height());
    w.show();
    if (!QTest::qWaitForWindowExposed(&w))
        std::fprintf(stderr, "the window was not exposed\n");
    part<QComboBox>(w, "cmbBaudRate")->setCurrentText(QStringLiteral("4000000"));
    part<Combo>(w, "cmbPort")->setCurrentText(pty.slavePath());
    if (options.mode == VIEWMODE_TERMINAL)
        part<QAction>(w, "actionTerminal")
            ->trigger(); // as the user chooses it: the screen takes the pane's place
    else
        w.logSink().setViewMode(options.mode);
    w.setTimestampEnabled(options.timestamps);
    if (options.splitLines)
        w.setFraming(Framing::Lines);
    if (reference)
        connectReference(w);
    std::optional<FileLag> fileLag;
    if (!logFile.isEmpty()) {
        QFile::remove(logFile);
        part<QAction>(w, logFormat == LogFileFormat::Raw ? "actionLog_bytes_as_received"
                                                         : "actionLog_text_as_shown")
            ->trigger(); // as the user chooses it, before logging starts
        if (!w.startLogFile(logFile))
            std::fprintf(stderr, "cannot log to %s\n", qPrintable(logFile));
        fileLag.emplace(w, logFile, logFormat);
    }
    std::atomic<int> chunks{0};
    QObject::connect(
        &w.link().reader(), &ReaderThread::read, &w.link().reader(), [&chunks] { ++chunks; },
        Qt::DirectConnection);
    const bool direct = options.source == Source::Direct;
    if (!direct)
        w.onOpen(true);
    const qint64 total = mib * MiB;
    const QByteArray data = options.deviceLines ? makeDeviceLines(total, options.colour)
                                                : makeData(total, options.mode == VIEWMODE_ASCII);

    std::optional<DeviceProcess> deviceProcess;
    if (options.source == Source::Process)
        deviceProcess.emplace(pty.masterFd(), data, options.kibPerSecond);
    const double residentBefore = residentMiB();
    const double guiBefore = cpuSeconds(RUSAGE_THREAD);
    const double cpuBefore = cpuSeconds(RUSAGE_SELF);
    StallProbe stalls;
    QVector<qint64> mibDoneNs;
    QElapsedTimer clock;
    clock.start();
    stalls.start();
    std::thread device;
    if (deviceProcess) {
        deviceProcess->go();
    } else if (options.source == Source::Thread) {
        device = std::thread([&] {
            if (options.kibPerSecond <= 0) {
                pty.write(data);
                return;
            }
            QElapsedTimer paced;
            paced.start();
            for (qint64 sent = 0; sent < total; std::this_thread::sleep_for(std::chrono::milliseconds(1))) {
                const qint64 due =
                    std::min<qint64>(total, qint64(paced.nsecsElapsed() / 1e9 * options.kibPerSecond * 1024));
                if (due > sent && pty.write(data.mid(int(sent), int(due - sent))))
                    sent = due;
            }
        });
    }
    qint64 posted = 0;
    qint64 nextMark = MiB;
    while (qint64(w.logSink().receivedCount()) < total && clock.elapsed() < 600000) {
        // Direct: 4 KiB chunks, at most 4 MiB ahead of the display, as the receiver holds back.
        while (direct && posted < total && posted - qint64(w.logSink().receivedCount()) < 4 * MiB) {
            const int n = int(std::min<qint64>(4096, total - posted));
            // Stamped as the receiver stamps them: only while timestamps are on.
            const RxChunk chunk{options.timestamps ? localTimeOfDayUsec() : -1, data.mid(int(posted), n)};
            // Queued, as the receiver's signal is: each chunk reaches the window as its own event.
            QMetaObject::invokeMethod(
                &w.link().reader(), [&w, chunk] { emit w.link().reader().read(chunk); },
                Qt::QueuedConnection);
            posted += n;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        while (qint64(w.logSink().receivedCount()) >= nextMark) {
            mibDoneNs.append(clock.nsecsElapsed());
            nextMark += MiB;
        }
        if (fileLag)
            fileLag->sample();
    }
    const double seconds = clock.nsecsElapsed() / 1e9;
    stalls.stop();
    const double guiSeconds = cpuSeconds(RUSAGE_THREAD) - guiBefore;
    const double cpuUsed = cpuSeconds(RUSAGE_SELF) - cpuBefore;
    if (device.joinable())
        device.join();
    if (deviceProcess)
        deviceProcess->finish(qint64(w.logSink().receivedCount()) >= total);
    const double residentAfter = residentMiB();
    if (!reference && logFile.isEmpty() && !options.shot.isEmpty()) {
        QCoreApplication::processEvents();
        if (!w.grab().save(options.shot))
            std::fprintf(stderr, "cannot save %s\n", qPrintable(options.shot));
    }
    w.closePort();
    if (fileLag) {
        QElapsedTimer waited;
        waited.start();
        while (!fileLag->sample() && waited.elapsed() < 10000)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    Result r;
    r.mibPerSecond = mib / seconds;
    r.worstStallMs = stalls.worstMs();
    r.firstMibMs = mibDoneNs.value(0) / 1e6;
    r.lastMibMs = mibDoneNs.size() > 1 ? (mibDoneNs.last() - mibDoneNs.value(mibDoneNs.size() - 2)) / 1e6
                                       : r.firstMibMs;
    r.residentPerMib = (residentAfter - residentBefore) / mib;
    r.guiBusy = 100.0 * guiSeconds / seconds;
    r.cpuSeconds = cpuUsed;
    r.meanChunk = direct ? 4096.0 : (chunks > 0 ? double(total) / chunks : 0.0);
    if (fileLag) {
        r.fileLagMs = fileLag->worstMs();
        r.lastFileLagMs = fileLag->lastMs();
    }
    return r;
}

// CPU time of the whole process while a port is open and no byte arrives.
double idleCpuPercent(double seconds)
{
    PtyPair pty;
    MainWindow w;
    w.show();
    if (!QTest::qWaitForWindowExposed(&w))
        std::fprintf(stderr, "the window was not exposed\n");
    part<Combo>(w, "cmbPort")->setCurrentText(pty.slavePath());
    w.setTimestampEnabled(true);
    w.onOpen(true);
    QTest::qWait(500); // let the window settle first
    const double percent = eventLoopCpuPercent(seconds);
    w.closePort();
    return percent;
}

const struct {
    const char *option;
    const char *label;
    int mode;
} VIEW_MODES[] = {
    {"hex", "HEX", VIEWMODE_HEX_UPPERCASE},
    {"ascii", "ASCII", VIEWMODE_ASCII},
    {"hex+ascii", "HEX+ASCII", VIEWMODE_HEX_ASCII},
    {"terminal", "Terminal", VIEWMODE_TERMINAL},
};

int viewModeOption(const QString &option)
{
    for (const auto &view : VIEW_MODES)
        if (option == QLatin1String(view.option))
            return view.mode;
    return -1;
}

const struct {
    const char *option;
    const char *label;
    Source source;
} SOURCES[] = {
    {"pty", "pseudo-terminal written by a thread", Source::Thread},
    {"process", "pseudo-terminal written by another process", Source::Process},
    {"direct", "direct 4 KiB chunks", Source::Direct},
};

int sourceOption(const QString &option)
{
    for (const auto &source : SOURCES)
        if (option == QLatin1String(source.option))
            return int(source.source);
    return -1;
}

const char *sourceLabel(Source source)
{
    for (const auto &s : SOURCES)
        if (source == s.source)
            return s.label;
    return "?";
}

const char *viewModeLabel(int mode)
{
    for (const auto &view : VIEW_MODES)
        if (mode == view.mode)
            return view.label;
    return "?";
}

void printRow(const char *label, int mib, const Result &r)
{
    std::printf("%-10s %5d %8.2f %12.1f %12.1f %11.1f %9.1f %9.2f %7.2f %9.0f", label, mib, r.mibPerSecond,
                r.firstMibMs, r.lastMibMs, r.worstStallMs, r.residentPerMib, r.guiBusy, r.cpuSeconds,
                r.meanChunk);
    if (r.fileLagMs >= 0)
        std::printf(" %11.1f %11.1f", r.fileLagMs, r.lastFileLagMs);
    std::printf("\n");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    BenchSetup setup;
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--accessible") == 0)
            qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    }
    Application app(argc, argv);
    Options options;
    const QStringList args = QCoreApplication::arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        const QString next = args.value(i + 1);
        if (a == QLatin1String("--mode")) {
            const int mode = viewModeOption(next);
            if (mode < 0) {
                std::fprintf(stderr, "unknown mode %s\n", qPrintable(next));
                return 2;
            }
            options.mode = mode;
            ++i;
        } else if (a == QLatin1String("--mib")) {
            options.sizes << next.toInt();
            ++i;
        } else if (a == QLatin1String("--source")) {
            const int source = sourceOption(next);
            if (source < 0) {
                std::fprintf(stderr, "unknown source %s\n", qPrintable(next));
                return 2;
            }
            options.source = Source(source);
            ++i;
        } else if (a == QLatin1String("--rate")) {
            options.kibPerSecond = next.toDouble();
            ++i;
        } else if (a == QLatin1String("--idle")) {
            options.idleSeconds = next.toDouble();
            ++i;
        } else if (a == QLatin1String("--reference")) {
            options.referenceRows = INT_MAX;
        } else if (a == QLatin1String("--no-reference")) {
            options.referenceRows = 0;
        } else if (a == QLatin1String("--accessible")) {
            options.accessible = true;
        } else if (a == QLatin1String("--log-file")) {
            options.logFile = next;
            ++i;
        } else if (a == QLatin1String("--log-format")) {
            if (next == QLatin1String("text")) {
                options.logFormats = {LogFileFormat::Text};
            } else if (next == QLatin1String("raw")) {
                options.logFormats = {LogFileFormat::Raw};
            } else if (next == QLatin1String("both")) {
                options.logFormats = {LogFileFormat::Text, LogFileFormat::Raw};
            } else {
                std::fprintf(stderr, "unknown log format %s\n", qPrintable(next));
                return 2;
            }
            ++i;
        } else if (a == QLatin1String("--no-timestamps")) {
            options.timestamps = false;
        } else if (a == QLatin1String("--lines")) {
            options.linesRow = true;
        } else if (a == QLatin1String("--width")) {
            options.width = next.toInt();
            ++i;
        } else if (a == QLatin1String("--shot")) {
            options.shot = next;
            ++i;
        } else if (a.toInt() > 0) {
            options.sizes << a.toInt();
        } else {
            std::fprintf(stderr, "unknown option %s\n", qPrintable(a));
            return 2;
        }
    }
    if (options.sizes.isEmpty())
        options.sizes = {1, 5, 20};
    std::printf("view %s, timestamps %s, source %s", viewModeLabel(options.mode),
                options.timestamps ? "on" : "off", sourceLabel(options.source));
    if (options.width > 0)
        std::printf(", window %d px wide", options.width);
    if (options.kibPerSecond > 0 && options.source != Source::Direct)
        std::printf(" at %.0f KiB/s", options.kibPerSecond);
    const bool accessible = options.accessible ? waitForAccessibility() : QAccessible::isActive();
    std::printf(", accessibility %s\n",
                accessible ? "on" : (options.accessible ? "OFF (no accessibility bus answered)" : "off"));
    std::printf("%-10s %5s %8s %12s %12s %11s %9s %9s %7s %9s", "pane", "MiB", "MiB/s", "first MiB ms",
                "last MiB ms", "stall ms", "RSS/MiB", "GUI busy%", "CPU s", "chunk B");
    if (!options.logFile.isEmpty())
        std::printf(" %11s %11s", "file lag ms", "at end ms");
    std::printf("\n");
    for (int i = 0; i < options.sizes.size(); ++i) {
        const int mib = options.sizes[i];
        if (options.mode == VIEWMODE_TERMINAL) {
            Options lines = options;
            lines.deviceLines = true;
            printRow("terminal", mib, run(mib, lines, false));
            lines.colour = true;
            printRow("term+SGR", mib, run(mib, lines, false));
            lines.colour = false;
            lines.mode = VIEWMODE_ASCII;
            printRow("ascii", mib, run(mib, lines, false));
            continue;
        }
        printRow("log", mib, run(mib, options, false));
        if (options.linesRow) {
            Options split = options;
            split.splitLines = true;
            printRow("lines", mib, run(mib, split, false));
        }
        if (!options.logFile.isEmpty())
            for (LogFileFormat format : options.logFormats)
                printRow(format == LogFileFormat::Raw ? "log+raw" : "log+file", mib,
                         run(mib, options, false, options.logFile, format));
        if (i < options.referenceRows)
            printRow("reference", mib, run(mib, options, true));
    }
    if (options.idleSeconds > 0)
        std::printf("idle: open port, no data: %.3f %% of one core over %.0f s\n",
                    idleCpuPercent(options.idleSeconds), options.idleSeconds);
    return 0;
}
