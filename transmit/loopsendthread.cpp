// transmit/loopsendthread.cpp — paces periodic sending: one trigger at once, then one per period.
#include "transmit/loopsendthread.h"

#include "persist/except_logger.h"

#include <chrono>
#include <cmath>

namespace
{

using Clock = std::chrono::steady_clock;

// The shortest period the loop runs at; a zero or invalid period would flood the GUI with triggers.
constexpr double MIN_SPACING = 0.001;

int waitMs(Clock::duration left)
{
    // Rounded up, so a wait never ends before its deadline and the loop does not spin on it.
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
    return int(qMin<qint64>(ms, 24LL * 3600 * 1000));
}

} // namespace

LoopSendThread::LoopSendThread(QObject *parent) : QThread(parent)
{
}

LoopSendThread::~LoopSendThread()
{
    join();
}

void LoopSendThread::start(double period_spacing, Priority priority)
{
    if (_alive)
        return;
    // Wakes left over from earlier joins must not cut the first pause short.
    _wake.tryAcquire(_wake.available());
    _spacing = std::isfinite(period_spacing) && period_spacing > MIN_SPACING ? period_spacing : MIN_SPACING;
    _alive = true;
    QThread::start(priority);
}

void LoopSendThread::join()
{
    _alive = false;
    _wake.release();
    // wait() also covers a thread that was started but has not reached run() yet.
    wait();
}

void LoopSendThread::run()
{
    runLoggingUnhandled([this] { pace(); });
}

void LoopSendThread::pace()
{
    // Deadlines are counted from the start on a steady clock, so the period does not drift with the
    // time each emit and wake-up takes.
    const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(_spacing));
    auto deadline = Clock::now();
    while (_alive) {
        emit trigger();
        deadline += period;
        const auto now = Clock::now();
        // After a long stall (a suspended machine) start afresh instead of firing every missed period
        // in a burst; a small lateness only makes the next trigger come at once.
        if (now - deadline > period)
            deadline = now;
        while (_alive) {
            const auto left = deadline - Clock::now();
            if (left <= Clock::duration::zero())
                break;
            _wake.tryAcquire(1, waitMs(left));
        }
    }
}
