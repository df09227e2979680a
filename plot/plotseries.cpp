// plot/plotseries.cpp — a channel's values and the ranges of their runs.
#include "plot/plotseries.h"

#include <algorithm>

void PlotSeries::append(float value)
{
    const int64_t i = _values.size();
    _values.push_back(value);
    for (int k = 0; k < LEVELS; ++k) {
        const int shift = FAN_SHIFT * (k + 1);
        if ((i & ((int64_t(1) << shift) - 1)) == 0) {
            PlotRange fresh;
            fresh.add(value);
            _levels[size_t(k)].push_back(fresh);
        } else {
            _levels[size_t(k)].back().add(value);
        }
    }
}

// The range of [from, to) of level `level` (-1: the values themselves), in units of that level's runs.
PlotRange PlotSeries::levelRange(int level, int64_t from, int64_t to) const
{
    PlotRange r;
    if (level < 0) {
        for (int64_t i = from; i < to; ++i)
            r.add(_values[i]);
    } else {
        const RunRanges &runs = _levels[size_t(level)];
        for (int64_t i = from; i < to; ++i)
            r.add(runs[i]);
    }
    return r;
}

// Up the levels: at each, the runs before the first whole run of the next level and after the last are
// taken, and what lies between is left to the next level.
PlotRange PlotSeries::range(int64_t from, int64_t to) const
{
    from = std::max<int64_t>(from, 0);
    to = std::min(to, size());
    PlotRange r;
    int level = -1;
    while (from < to) {
        if (level == LEVELS - 1) {
            r.add(levelRange(level, from, to));
            break;
        }
        const int64_t upFrom = (from + (1 << FAN_SHIFT) - 1) >> FAN_SHIFT;
        const int64_t upTo = to >> FAN_SHIFT;
        if (upFrom >= upTo) {
            r.add(levelRange(level, from, to));
            break;
        }
        r.add(levelRange(level, from, upFrom << FAN_SHIFT));
        r.add(levelRange(level, upTo << FAN_SHIFT, to));
        from = upFrom;
        to = upTo;
        ++level;
    }
    return r;
}

void PlotSeries::clear()
{
    _values.clear();
    for (RunRanges &runs : _levels)
        runs.clear();
}

int64_t PlotSeries::bytes() const
{
    int64_t total = _values.bytes();
    for (const RunRanges &runs : _levels)
        total += runs.bytes();
    return total;
}

void PlotSeries::columnRanges(const int64_t *bounds, int columns, PlotRange *out) const
{
    const auto bounded = [&](int64_t i) { return std::clamp<int64_t>(i, 0, size()); };
    const int64_t span = bounded(bounds[columns]) - bounded(bounds[0]);
    // The coarsest level whose runs a column holds at least two of: half a run, the most a value can
    // be drawn away from its place, is then at most a quarter of a column.
    int level = -1;
    while (level + 1 < LEVELS && (int64_t(1) << (FAN_SHIFT * (level + 2))) * 2 * columns <= span)
        ++level;
    if (level < 0) {
        for (int c = 0; c < columns; ++c)
            out[c] = levelRange(-1, bounded(bounds[c]), bounded(bounds[c + 1]));
        return;
    }
    const int shift = FAN_SHIFT * (level + 1);
    const int64_t runs = _levels[size_t(level)].size();
    // The series' end is the end of its last run, whole or not: the newest values are never left out.
    const auto runAt = [&](int64_t i) {
        if (bounded(i) == size())
            return runs;
        return std::min((bounded(i) + (int64_t(1) << (shift - 1))) >> shift, runs);
    };
    int64_t from = runAt(bounds[0]);
    for (int c = 0; c < columns; ++c) {
        const int64_t to = runAt(bounds[c + 1]);
        out[c] = levelRange(level, from, to);
        from = to;
    }
}
