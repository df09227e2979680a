// plot/plotticks.h — where an axis' marks go: at round numbers (1, 2 or 5 times a power of ten), or for
// a time axis at round steps of the clock (milliseconds to hours), and how each mark is written.
#pragma once

#include <QString>

#include <vector>

struct PlotTicks {
    double step = 1;
    std::vector<double> at;
};

// Marks within [lo, hi], about `count` of them.
PlotTicks numberTicks(double lo, double hi, int count);
// Marks on a time axis of seconds since the epoch, round in the local time of day; `utcOffset` is the
// local time's offset in seconds.
PlotTicks timeTicks(double lo, double hi, int count, int utcOffset);

// A number mark with as many decimals as the step needs.
QString numberLabel(double value, double step);
// A time mark as the local time of day: "hh:mm:ss", with milliseconds when the step is below a second.
QString timeLabel(double seconds, double step);
