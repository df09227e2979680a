// plot/plotdata.cpp — lines into channels.
#include "plot/plotdata.h"

#include <algorithm>
#include <cmath>

void PlotData::receive(std::string_view bytes, int64_t usec)
{
    // Every line completed by this call gets the same time, including one whose start came in an
    // earlier call.
    _assembler.feed(bytes, [&](std::string_view text, bool tooLong) {
        if (tooLong)
            ++_skipped;
        else
            addLine(text, usec);
    });
}

void PlotData::addLine(std::string_view text, int64_t usec)
{
    parsePlotLine(text, _line);
    switch (_line.kind) {
    case PlotLine::Values:
        addValues(usec);
        break;
    case PlotLine::Names:
        addNames();
        break;
    case PlotLine::Skipped:
        ++_skipped;
        break;
    case PlotLine::Blank:
        break;
    }
}

void PlotData::addValues(int64_t usec)
{
    const float none = std::numeric_limits<float>::quiet_NaN();
    // The row starts with no value for any channel, so a channel the line leaves out gets a NaN.
    // With channels a, b and c, a line giving only b as 2 becomes NaN, 2, NaN.
    _row.assign(_channels.size(), none);
    for (const PlotField &field : _line.fields) {
        const int channel =
            field.label.empty() ? channelByPosition(field.position) : channelByLabel(field.label);
        // The channel limit is reached and this field has no channel; the other fields of the line
        // are still kept.
        if (channel < 0)
            continue;
        // Looking up the field may just have added a channel, so the row grows with the channel
        // list.
        if (size_t(channel) >= _row.size())
            _row.resize(size_t(channel) + 1, none);
        // Past a float's range is no point on a plot: the line holds no value of the channel.
        const bool fits = std::abs(field.value) <= double(std::numeric_limits<float>::max());
        _row[size_t(channel)] = fits ? float(field.value) : none;
    }
    // Each channel takes one entry per line of values, NaN included. That keeps an entry's index
    // equal to the line number less the channel's first line, on which value() and the range
    // lookups depend.
    for (size_t c = 0; c < _channels.size(); ++c) {
        PlotChannel &channel = _channels[c];
        channel.values.append(_row[c]);
        if (!std::isnan(_row[c]))
            channel.last = _row[c];
    }
    // A clock set back must not undo the order of the lines: the view finds lines by time.
    _times.push_back(_times.empty() ? usec : std::max(usec, _times[_times.size() - 1]));
}

// Names the places; a place named before its first value gets its channel now, so the legend shows a
// CSV file's columns from its header on.
void PlotData::addNames()
{
    for (size_t p = 0; p < _line.names.size(); ++p) {
        if (_line.names[p].empty())
            continue;
        // An empty name is passed over, so a place keeps the name it had.
        if (_placeNames.size() <= p)
            _placeNames.resize(p + 1);
        // The name is stored before the lookup because a channel created there takes its name from
        // it; the assignment below serves a channel that already existed.
        _placeNames[p] = std::string(_line.names[p]);
        const int channel = channelByPosition(int(p));
        if (channel >= 0)
            _channels[size_t(channel)].name = _placeNames[p];
    }
}

int PlotData::channelByLabel(std::string_view label)
{
    const std::string key(label);
    const auto found = _byLabel.find(key);
    if (found != _byLabel.end())
        return found->second;
    const int channel = addChannel(key, key, -1);
    // A refused label is not remembered, so it is looked up and refused again on each line.
    if (channel >= 0)
        _byLabel.emplace(key, channel);
    return channel;
}

int PlotData::channelByPosition(int position)
{
    if (size_t(position) < _byPosition.size() && _byPosition[size_t(position)] >= 0)
        return _byPosition[size_t(position)];
    const int channel = addChannel(positionName(position), std::string(), position);
    if (channel >= 0) {
        // Places skipped on the way are marked -1, meaning no channel yet: if place 2 comes first,
        // the list is -1, -1, channel.
        if (_byPosition.size() <= size_t(position))
            _byPosition.resize(size_t(position) + 1, -1);
        _byPosition[size_t(position)] = channel;
    }
    return channel;
}

int PlotData::addChannel(std::string name, std::string label, int position)
{
    if (_channels.size() >= size_t(MAX_CHANNELS))
        return -1;
    PlotChannel channel;
    channel.name = std::move(name);
    channel.label = std::move(label);
    channel.position = position;
    // The time of a line is added after its values, so lines() is still the number of the line
    // being stored. For a channel made by a header it is the number of the next line of values.
    channel.first = lines();
    _channels.push_back(std::move(channel));
    return int(_channels.size()) - 1;
}

std::string PlotData::positionName(int position) const
{
    if (size_t(position) < _placeNames.size() && !_placeNames[size_t(position)].empty())
        return _placeNames[size_t(position)];
    return "Value " + std::to_string(position + 1);
}

void PlotData::clear()
{
    _assembler.clear();
    _times.clear();
    _channels.clear();
    _byPosition.clear();
    // Names from an earlier header go too, so unlabelled values are called "Value 1" and so on
    // until a new header comes.
    _placeNames.clear();
    _byLabel.clear();
    _skipped = 0;
}

int64_t PlotData::lineAtTime(int64_t usec) const
{
    int64_t lo = 0;
    int64_t hi = lines();
    while (lo < hi) {
        const int64_t mid = lo + (hi - lo) / 2;
        if (_times[mid] < usec)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

float PlotData::value(int channel, int64_t line) const
{
    const PlotChannel &c = _channels[size_t(channel)];
    // A channel that appeared later has no entries for the lines before it; those read as NaN,
    // like a gap.
    if (line < c.first || line - c.first >= c.values.size())
        return std::numeric_limits<float>::quiet_NaN();
    return c.values.at(line - c.first);
}

PlotRange PlotData::range(int channel, int64_t from, int64_t to) const
{
    const PlotChannel &c = _channels[size_t(channel)];
    // Line numbers become the channel's own indices, which are negative for lines before its
    // first.
    return c.values.range(from - c.first, to - c.first);
}

void PlotData::columnRanges(int channel, const std::vector<int64_t> &bounds, PlotRange *out) const
{
    const PlotChannel &c = _channels[size_t(channel)];
    std::vector<int64_t> local(bounds.size());
    for (size_t i = 0; i < bounds.size(); ++i)
        local[i] = bounds[i] - c.first;
    c.values.columnRanges(local.data(), int(bounds.size()) - 1, out);
}

int64_t PlotData::points() const
{
    int64_t total = 0;
    for (const PlotChannel &c : _channels)
        total += c.values.size();
    return total;
}

int64_t PlotData::bytes() const
{
    // The times are shared by all channels and counted once. The text of names and the lookup
    // tables are left out.
    int64_t total = _times.bytes();
    for (const PlotChannel &c : _channels)
        total += c.values.bytes() + int64_t(sizeof(PlotChannel));
    return total;
}
