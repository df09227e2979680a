// bench/benchsupport.h — what the benchmarks share: resident memory, CPU time, and a probe of the GUI
// event loop's worst stall (how late a 5 ms timer fires), the wait for a condition and for the
// accessibility bridge.
#pragma once

#include <QAccessible>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QObject>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <sys/resource.h>
#include <unistd.h>

// What every benchmark sets up before its application object: a settings folder of its own for the
// run (HOME points at a temporary folder) and the compiled-in resources.
struct BenchSetup {
    QTemporaryDir home;
    BenchSetup()
    {
        qputenv("HOME", home.path().toLocal8Bit());
        Q_INIT_RESOURCE(resources);
    }
};

// The bridge comes up once the session bus has handed over the accessibility bus's address; a screen
// reader's listener may come a moment later, and the bridge sends only the events that listeners want.
inline bool waitForAccessibility()
{
    QElapsedTimer clock;
    clock.start();
    while (!QAccessible::isActive() && clock.elapsed() < 10000)
        QTest::qWait(20);
    QTest::qWait(2000);
    return QAccessible::isActive();
}

// Runs the event loop until `done` holds or the time is up; returns whether it holds.
template <typename Done> bool waitFor(Done done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    return done();
}

inline double residentMiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The most resident memory the process has held since the last resetPeakResident().
inline double peakResidentMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

inline void resetPeakResident()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// Seconds of CPU used, by the process (RUSAGE_SELF) or the calling thread (RUSAGE_THREAD).
inline double cpuSeconds(int who = RUSAGE_SELF)
{
    rusage usage{};
    getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Percent of one core the process uses while its event loop runs for `seconds` with nothing asked of
// it. A plain event loop: QTest::qWait and processEvents with a time limit poll, and would cost more
// than the program.
inline double eventLoopCpuPercent(double seconds)
{
    const double before = cpuSeconds();
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer::singleShot(int(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
    return 100.0 * (cpuSeconds() - before) / (double(clock.nsecsElapsed()) / 1e9);
}

class StallProbe : public QObject
{
public:
    explicit StallProbe(QObject *parent = nullptr) : QObject(parent)
    {
        _timer.setTimerType(Qt::PreciseTimer);
        _timer.setInterval(5);
        connect(&_timer, &QTimer::timeout, this, [this] { tick(); });
    }
    void start()
    {
        _worstMs = 0;
        _worstAt = 0;
        _last = 0;
        _clock.start();
        _timer.start();
    }
    // The time since the last tick counts too: a loop that never let the timer fire stalled throughout.
    void stop()
    {
        _timer.stop();
        tick();
    }
    double worstMs() const { return _worstMs; }
    // When the worst stall ended, in seconds from the start.
    double worstAtSeconds() const { return _worstAt / 1e9; }

private:
    void tick()
    {
        const qint64 now = _clock.nsecsElapsed();
        const double late = (now - _last) / 1e6 - 5.0;
        if (late > _worstMs) {
            _worstMs = late;
            _worstAt = now;
        }
        _last = now;
    }

    QTimer _timer;
    QElapsedTimer _clock;
    qint64 _last = 0;
    qint64 _worstAt = 0;
    double _worstMs = 0;
};
