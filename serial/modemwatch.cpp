// serial/modemwatch.cpp — the thread that reads the modem lines and posts their changes.
#include "serial/modemwatch.h"

#include "serial/core/threadwake.h"

#include <QMutexLocker>

ModemWatch::ModemWatch(ModemLines &port, QObject *parent) : QThread(parent), _port(port)
{
}

ModemWatch::~ModemWatch()
{
    join();
}

void ModemWatch::start()
{
    QMutexLocker lock(&_mutex);
    if (_alive)
        return;
    wait(); // one that ended by itself after a failed reading
    _alive = true;
    QThread::start();
}

// A wake sent just before the thread enters the driver's wait may be lost, so it is sent again until
// the thread has ended.
void ModemWatch::join()
{
    {
        QMutexLocker lock(&_mutex);
        _alive = false;
        _wake.wakeAll();
    }
    while (!wait(2)) {
        QMutexLocker lock(&_mutex);
        if (_sleeping)
            _sleeping->wake();
    }
}

void ModemWatch::run()
{
    int last = -1;
    if (watchChanges(last))
        readOnAPeriod(last);
    QMutexLocker lock(&_mutex);
    _alive = false;
}

// Posts the lines if they changed; false when the reading failed or the watch should stop.
bool ModemWatch::post(int &last)
{
    const int now = _port.lines();
    QMutexLocker lock(&_mutex);
    if (now < 0 || !_alive)
        return false;
    if (now != last)
        emit changed(now);
    last = now;
    return true;
}

// True when the device cannot report its changes and must be read on a period instead.
bool ModemWatch::watchChanges(int &last)
{
    serialcore::ThreadWake recheck(RECHECK_MS);
    if (!recheck.armed())
        return true;
    while (post(last)) {
        {
            QMutexLocker lock(&_mutex);
            _sleeping = &recheck;
        }
        const bool waited = _port.waitChange();
        QMutexLocker lock(&_mutex);
        _sleeping = nullptr;
        if (!waited)
            return true;
    }
    return false;
}

void ModemWatch::readOnAPeriod(int &last)
{
    while (post(last)) {
        QMutexLocker lock(&_mutex);
        if (!_alive)
            return;
        _wake.wait(&_mutex, WATCH_PERIOD_MS);
    }
}
