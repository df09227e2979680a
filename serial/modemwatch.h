// serial/modemwatch.h — watches the input lines of the open port on a thread of its own and posts each
// change. Where the driver reports changes (TIOCMIWAIT, WaitCommEvent), the thread sleeps until one comes, so
// a quiet port costs nothing; a ThreadWake ends that sleep, from join() to stop the thread and on a period of
// RECHECK_MS so that a change between a reading and the next sleep still shows. A device that cannot
// report changes is read every WATCH_PERIOD_MS instead.
#pragma once

#include "serial/modemlines.h"

#include <QMutex>
#include <QThread>
#include <QWaitCondition>

namespace serialcore
{
class ThreadWake;
}

class ModemWatch : public QThread
{
    Q_OBJECT
public:
    static const int WATCH_PERIOD_MS = 20; // a change shows within 50 ms, with room for the event loop
    static const int RECHECK_MS = 1000;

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
    bool watchChanges(int &last);
    void readOnAPeriod(int &last);
    bool post(int &last);

    ModemLines &_port;
    QMutex _mutex;
    QWaitCondition _wake;
    bool _alive = false;
    serialcore::ThreadWake *_sleeping = nullptr; // set while in the driver's wait: only it ends the wait
};
