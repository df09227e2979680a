// plot/plotdata.h — what the plot holds since its last clear: the time of each line of values, the
// channels found by place or by label with every value of theirs, and the count of lines skipped.
// Plain C++, without Qt.
#pragma once

#include "plot/chunkedarray.h"
#include "plot/lineassembler.h"
#include "plot/plotgrammar.h"
#include "plot/plotseries.h"

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct PlotChannel {
    std::string name;
    std::string label; // what the channel is found by; empty for one found by its place
    int position = -1; // its place in a line, for one found by place
    int64_t first = 0; // the line of values it began at: a channel may appear late
    PlotSeries values; // one per line of values from `first` on, NaN where a line had none
    float last = std::numeric_limits<float>::quiet_NaN(); // the last value received
};

class PlotData
{
public:
    // Channels beyond these are left out: a line of hundreds of numbers is no plot.
    static constexpr int MAX_CHANNELS = 32;

    // Received bytes, at the time they came (microseconds since the epoch).
    void receive(std::string_view bytes, int64_t usec);
    // One whole line, without its line ending.
    void addLine(std::string_view text, int64_t usec);
    void clear();
    // Forgets the line begun, as when bytes were missed since.
    void dropPartialLine() { _assembler.clear(); }

    const std::vector<PlotChannel> &channels() const { return _channels; }
    // Lines of values since the clear: the sample index runs over them.
    int64_t lines() const { return _times.size(); }
    int64_t timeOf(int64_t line) const { return _times[line]; }
    // The first line received at or after `usec`; lines() when none.
    int64_t lineAtTime(int64_t usec) const;
    // A channel's value on a line; NaN when it had none.
    float value(int channel, int64_t line) const;
    // A channel's lowest and highest values on lines [from, to).
    PlotRange range(int channel, int64_t from, int64_t to) const;
    // A channel's ranges of neighbouring stretches of lines (PlotSeries::columnRanges).
    void columnRanges(int channel, const std::vector<int64_t> &bounds, PlotRange *out) const;
    // Lines that held nothing to plot: no number and no names, or longer than a line can be.
    int64_t skipped() const { return _skipped; }
    // Values held, one per channel and line from its first.
    int64_t points() const;
    // The memory the history takes.
    int64_t bytes() const;

private:
    void addValues(int64_t usec);
    void addNames();
    int channelByLabel(std::string_view label);
    int channelByPosition(int position);
    int addChannel(std::string name, std::string label, int position);
    std::string positionName(int position) const;

    LineAssembler _assembler;
    PlotLine _line;
    ChunkedArray<int64_t, 14> _times;
    std::vector<PlotChannel> _channels;
    std::vector<int> _byPosition;         // a place's channel, -1 for none yet
    std::vector<std::string> _placeNames; // the names a line of names gave the places
    std::unordered_map<std::string, int> _byLabel;
    std::vector<float> _row; // the line being added, a value per channel
    int64_t _skipped = 0;
};
