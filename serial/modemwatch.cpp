// serial/modemwatch.cpp — the thread that reads the modem lines and posts their changes.
#include "serial/modemwatch.h"

#include <QMutexLocker>

#include <csignal>
#include <ctime>
#include <mutex>

#include <sys/syscall.h>
#include <unistd.h>

namespace
{

// The signal that ends a sleep in the driver. Its handler does nothing and is installed without
// SA_RESTART, so the sleeping ioctl returns EINTR.
int wakeSignal()
{
    static std::once_flag installed;
    std::call_once(installed, [] {
        struct sigaction action = {};
        action.sa_handler = [](int) {};
        sigemptyset(&action.sa_mask);
        sigaction(SIGRTMIN + 1, &action, nullptr);
    });
    return SIGRTMIN + 1;
}

// A timer that sends the wake signal to the calling thread every `ms`, for as long as it lives.
class RecheckTimer
{
public:
    explicit RecheckTimer(int ms)
    {
        sigevent event = {};
        event.sigev_notify = SIGEV_THREAD_ID;
        event.sigev_signo = wakeSignal();
        event._sigev_un._tid = static_cast<pid_t>(syscall(SYS_gettid)); // glibc names no field for it
        if (timer_create(CLOCK_MONOTONIC, &event, &_timer) != 0) {
            _armed = false;
            return;
        }
        itimerspec period = {};
        period.it_interval.tv_sec = ms / 1000;
        period.it_interval.tv_nsec = (ms % 1000) * 1000000L;
        period.it_value = period.it_interval;
        _armed = timer_settime(_timer, 0, &period, nullptr) == 0;
        if (!_armed)
            timer_delete(_timer);
    }
    ~RecheckTimer()
    {
        if (_armed)
            timer_delete(_timer);
    }
    bool armed() const { return _armed; }

private:
    timer_t _timer = {};
    bool _armed = true;
};

} // namespace

ModemWatch::ModemWatch(ModemLines &port, QObject *parent) : QThread(parent), _port(port)
{
    wakeSignal();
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

// A signal sent just before the thread enters the driver's wait would be lost, so it is sent again
// until the thread has ended.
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
            pthread_kill(_thread, wakeSignal());
    }
}

void ModemWatch::run()
{
    int last = -1;
    {
        QMutexLocker lock(&_mutex);
        _thread = pthread_self();
    }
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
    const RecheckTimer recheck(RECHECK_MS);
    if (!recheck.armed())
        return true;
    while (post(last)) {
        {
            QMutexLocker lock(&_mutex);
            _sleeping = true;
        }
        const bool waited = _port.waitChange();
        QMutexLocker lock(&_mutex);
        _sleeping = false;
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
