// serial/core/posixthreadwake.cpp — a thread's sleep in the driver ended by a signal: from another
// thread with pthread_kill, and on a period by a POSIX timer aimed at the thread.
#include "serial/core/threadwake.h"

#include <csignal>
#include <ctime>
#include <mutex>

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace serialcore
{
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

} // namespace

struct ThreadWake::System {
    pthread_t thread = pthread_self();
    timer_t timer = {};
    bool armed = false;
};

ThreadWake::ThreadWake(int periodMs) : _system(new System)
{
    sigevent event = {};
    event.sigev_notify = SIGEV_THREAD_ID;
    event.sigev_signo = wakeSignal();
    event._sigev_un._tid = static_cast<pid_t>(syscall(SYS_gettid)); // glibc names no field for it
    if (timer_create(CLOCK_MONOTONIC, &event, &_system->timer) != 0)
        return;
    itimerspec period = {};
    period.it_interval.tv_sec = periodMs / 1000;
    period.it_interval.tv_nsec = (periodMs % 1000) * 1000000L;
    period.it_value = period.it_interval;
    _system->armed = timer_settime(_system->timer, 0, &period, nullptr) == 0;
    if (!_system->armed)
        timer_delete(_system->timer);
}

ThreadWake::~ThreadWake()
{
    if (_system->armed)
        timer_delete(_system->timer);
}

bool ThreadWake::armed() const
{
    return _system->armed;
}

void ThreadWake::wake()
{
    pthread_kill(_system->thread, wakeSignal());
}

} // namespace serialcore
