// serial/core/threadwake.h — ends one thread's sleep in the driver's wait for a modem-line change
// (ModemLines::waitChange) from another thread, and wakes it on a period as well, so that a change
// between a reading and the next sleep still shows. On POSIX a signal whose handler does nothing makes
// the wait return with EINTR; on Windows an APC ends the port's alertable wait. Each system's form is a
// file of its own.
#pragma once

#include <memory>

namespace serialcore
{

class ThreadWake
{
public:
    // Made on the thread that will sleep: wake() reaches that thread, and so does the periodic wake,
    // every `periodMs` for as long as this lives.
    explicit ThreadWake(int periodMs);
    ~ThreadWake();
    ThreadWake(const ThreadWake &) = delete;
    ThreadWake &operator=(const ThreadWake &) = delete;

    // False when the system gave no periodic wake: a change could then go unseen, and the caller
    // reads the lines on a period instead of sleeping.
    bool armed() const;
    // From another thread, while the sleeping one lives. A POSIX signal sent just before the thread
    // enters its wait is lost, so a caller that must end the sleep repeats this until it has.
    void wake();

private:
    struct System;
    std::unique_ptr<System> _system;
};

} // namespace serialcore
