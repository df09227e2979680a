// plot/plotclock.h — the time the plot gives a line: when the window took its bytes from the receiver.
#pragma once

#include <QtGlobal>

#include <chrono>

// Microseconds since the epoch.
inline qint64 plotClock()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}
