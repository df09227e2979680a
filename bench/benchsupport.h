// bench/benchsupport.h — what the benchmarks share: resident memory, and a probe of the GUI event
// loop's worst stall (how late a 5 ms timer fires).
#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QTemporaryDir>
#include <QTimer>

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

inline double residentMiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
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
