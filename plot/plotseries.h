// plot/plotseries.h — one channel's values since the last clear, with the lowest and highest of every
// run of 16, 256, 4096, ... values beside them, so that the range of any stretch of the history costs a
// few dozen steps whatever its length. A point costs 4 bytes and its share of the ranges half a byte.
#pragma once

#include "plot/chunkedarray.h"

#include <array>
#include <cstdint>
#include <limits>

struct PlotRange {
    float lo = std::numeric_limits<float>::infinity();
    float hi = -std::numeric_limits<float>::infinity();
    bool empty() const { return lo > hi; }
    void add(float v)
    {
        // NaN fails both tests: a line without this channel's value adds nothing.
        if (v < lo)
            lo = v;
        if (v > hi)
            hi = v;
    }
    void add(const PlotRange &r)
    {
        if (r.lo < lo)
            lo = r.lo;
        if (r.hi > hi)
            hi = r.hi;
    }
};

class PlotSeries
{
    using RunRanges = ChunkedArray<PlotRange, 8>;

public:
    // NaN for a line that held no value of this channel.
    void append(float value);
    int64_t size() const { return _values.size(); }
    float at(int64_t i) const { return _values[i]; }
    // The lowest and highest values in [from, to), bounded to the series; empty when it holds none.
    PlotRange range(int64_t from, int64_t to) const;
    // The ranges of `columns` neighbouring stretches at once, column c being [bounds[c], bounds[c + 1]),
    // bounds rising. Where a column holds many values it is made of whole runs of a level, each run
    // given to the column its start falls in: exact to a quarter of a column, and read in one pass from
    // front to back, so that a wide view costs the width and not the memory's latency at each edge.
    void columnRanges(const int64_t *bounds, int columns, PlotRange *out) const;
    void clear();
    int64_t bytes() const;

private:
    static constexpr int FAN_SHIFT = 4; // 16 entries of a level make one of the next
    static constexpr int LEVELS = 7;    // the top entries cover 16^7 (268 million) values each

    PlotRange levelRange(int level, int64_t from, int64_t to) const;

    ChunkedArray<float, 14> _values;
    std::array<RunRanges, LEVELS> _levels; // level k: runs of 16^(k+1) values
};
