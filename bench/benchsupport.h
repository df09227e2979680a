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
        connect(&_timer, &QTimer::timeout, this, [this] {
            const qint64 now = _clock.nsecsElapsed();
            _worstMs = std::max(_worstMs, (now - _last) / 1e6 - 5.0);
            _last = now;
        });
    }
    void start()
    {
        _worstMs = 0;
        _last = 0;
        _clock.start();
        _timer.start();
    }
    // The time since the last tick counts too: a loop that never let the timer fire stalled throughout.
    void stop()
    {
        _timer.stop();
        _worstMs = std::max(_worstMs, (_clock.nsecsElapsed() - _last) / 1e6 - 5.0);
    }
    double worstMs() const { return _worstMs; }

private:
    QTimer _timer;
    QElapsedTimer _clock;
    qint64 _last = 0;
    double _worstMs = 0;
};
