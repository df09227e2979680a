// serial/modemwatch.cpp — the thread that reads the modem lines and posts their changes.
#include "serial/modemwatch.h"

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

void ModemWatch::join()
{
    {
        QMutexLocker lock(&_mutex);
        _alive = false;
        _wake.wakeAll();
    }
    wait();
}

void ModemWatch::run()
{
    int last = -1;
    QMutexLocker lock(&_mutex);
    while (_alive) {
        lock.unlock();
        const int now = _port.lines();
        lock.relock();
        if (now < 0)
            break;
        if (now != last && _alive)
            emit changed(now);
        last = now;
        _wake.wait(&_mutex, WATCH_PERIOD_MS);
    }
    _alive = false;
}
