// plot/plotticks.cpp — round steps and the marks' texts.
#include "plot/plotticks.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace
{

// Shifts by `offset`, rounds up to a multiple of `step` and shifts back: with lo 0, step 7200 and
// offset 3600 the first mark is 3600.
PlotTicks ticksOf(double lo, double hi, double step, double offset)
{
    PlotTicks ticks;
    ticks.step = step;
    const double first = std::ceil((lo + offset) / step) * step - offset;
    // Each mark is computed from `first`, so rounding errors do not add up; the small tolerance
    // keeps a mark that lands on `hi`.
    for (double x = first; x <= hi + step * 1e-9 && ticks.at.size() < 1000;
         x = first + double(ticks.at.size()) * step)
        ticks.at.push_back(x);
    return ticks;
}

} // namespace

PlotTicks numberTicks(double lo, double hi, int count)
{
    const double span = hi - lo;
    // Written as !(span > 0) so that a NaN span is refused too.
    if (!(span > 0) || !std::isfinite(span) || count < 1)
        return {1, {}};
    const double raw = span / count;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    // Holds when `raw` exceeds 5 * power: 7 gives 10, while 2.5 gives 5 in the loop.
    double step = power * 10;
    for (const double m : {1.0, 2.0, 5.0})
        if (raw <= m * power) {
            step = m * power;
            break;
        }
    return ticksOf(lo, hi, step, 0);
}

PlotTicks timeTicks(double lo, double hi, int count, int utcOffset)
{
    const double span = hi - lo;
    if (!(span > 0) || !std::isfinite(span) || count < 1)
        return {1, {}};
    static const double steps[] = {0.001, 0.002, 0.005, 0.01, 0.02, 0.05,  0.1,   0.2,   0.5,
                                   1,     2,     5,     10,   15,   30,    60,    120,   300,
                                   600,   900,   1800,  3600, 7200, 10800, 21600, 43200, 86400};
    const double raw = span / count;
    // The first step not below `raw`: 25 gives 30.
    const double *step = std::lower_bound(std::begin(steps), std::end(steps), raw);
    if (step == std::end(steps))
        return numberTicks(lo, hi, count); // days apart: round numbers of seconds will do
    // Steps below a second divide the whole-second offset evenly, so leaving it out moves no mark.
    return ticksOf(lo, hi, *step, *step >= 1 ? utcOffset : 0);
}

QString numberLabel(double value, double step)
{
    if (std::abs(value) < step * 1e-6)
        value = 0; // no "-0" or 1e-17 where the marks cross zero
    // Taking the step in keeps zero out of the 'g' form.
    const double magnitude = std::max(std::abs(value), step);
    if (magnitude >= 1e9 || magnitude < 1e-4)
        return QString::number(value, 'g', 4);
    // Step 0.05 gives 2 decimals, 20 gives none.
    const int decimals = std::max(0, int(-std::floor(std::log10(step) + 1e-9)));
    return QString::number(value, 'f', decimals);
}

QString timeLabel(double seconds, double step)
{
    const auto ms = qint64(std::llround(seconds * 1000));
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(ms);
    return time.toString(step < 1 ? QStringLiteral("HH:mm:ss.zzz") : QStringLiteral("HH:mm:ss"));
}
