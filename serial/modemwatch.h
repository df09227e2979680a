// serial/modemwatch.h — watches the input lines of the open port on a thread of its own and posts each
// change. It reads the lines every WATCH_PERIOD_MS: TIOCMIWAIT would wake on a change alone, but a
// thread asleep in it cannot be woken by close, and many USB adapters do not implement it. A reading
// costs a few microseconds, so the watch stays far below a tenth of a percent of a core.
#pragma once

#include "serial/modemlines.h"

#include <QMutex>
#include <QThread>
#include <QWaitCondition>

class ModemWatch : public QThread
{
    Q_OBJECT
public:
    static const int WATCH_PERIOD_MS = 20; // a change shows within 50 ms, with room for the event loop

    explicit ModemWatch(ModemLines &port, QObject *parent = nullptr);
    ~ModemWatch() override;

    // Reads until join(), or until a reading fails (the device has gone).
    void start();
    // Wakes the thread and waits for it to end: at once, not after a period.
    void join();

signals:
    void changed(int lines);

protected:
    void run() override;

private:
    ModemLines &_port;
    QMutex _mutex;
    QWaitCondition _wake;
    bool _alive = false;
};
