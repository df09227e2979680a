// serial/core/winthreadwake.cpp — a thread's sleep in the driver ended by an APC: queued from another
// thread with QueueUserAPC, and on a period by a waitable timer whose completion routine runs on the
// thread that set it. Either ends the port's alertable wait; an APC queued before the wait is not
// lost, it ends the wait as soon as it begins.
#include "serial/core/threadwake.h"

#include <windows.h>

namespace serialcore
{
namespace
{

void CALLBACK wakeNothing(ULONG_PTR)
{
}
void CALLBACK timerNothing(LPVOID, DWORD, DWORD)
{
}

} // namespace

struct ThreadWake::System {
    HANDLE thread = nullptr; // the sleeping thread, opened for APCs
    HANDLE timer = nullptr;
};

ThreadWake::ThreadWake(int periodMs) : _system(new System)
{
    _system->thread = OpenThread(THREAD_SET_CONTEXT, FALSE, GetCurrentThreadId());
    _system->timer = CreateWaitableTimerW(nullptr, FALSE, nullptr);
    if (!_system->timer)
        return;
    LARGE_INTEGER due;
    due.QuadPart = -10000LL * periodMs; // relative, in units of 100 ns
    if (!SetWaitableTimer(_system->timer, &due, periodMs, timerNothing, nullptr, FALSE)) {
        CloseHandle(_system->timer);
        _system->timer = nullptr;
    }
}

ThreadWake::~ThreadWake()
{
    if (_system->timer) {
        CancelWaitableTimer(_system->timer);
        CloseHandle(_system->timer);
    }
    if (_system->thread)
        CloseHandle(_system->thread);
}

bool ThreadWake::armed() const
{
    return _system->thread && _system->timer;
}

void ThreadWake::wake()
{
    if (_system->thread)
        QueueUserAPC(wakeNothing, _system->thread, 0);
}

} // namespace serialcore
