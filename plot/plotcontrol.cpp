// plot/plotcontrol.cpp — the Plot panel's state: recording, the view followed or held, its y range.
#include "plot/plotcontrol.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace
{

// Twelve hues that stay apart from each other on white, then four darker ones.
const quint32 CHANNEL_COLOURS[] = {0x1f77b4, 0xd62728, 0x2ca02c, 0xff7f0e, 0x9467bd, 0x8c564b,
                                   0xe377c2, 0x17becf, 0x7f7f7f, 0xbcbd22, 0x393b79, 0xe6550d,
                                   0x31a354, 0x756bb1, 0x843c39, 0x637939};

// These floors also widen the span of a history with one line or none, so a view never starts from
// zero width.
const double MIN_INDEX_SPAN = 2;    // points
const double MIN_TIME_SPAN = 0.001; // seconds

} // namespace

void PlotControl::receive(const QByteArray &bytes, qint64 usec)
{
    // Bytes that come while recording is off are dropped here, before they reach the line
    // assembler.
    if (!_recording || bytes.isEmpty())
        return;
    _data.receive(std::string_view(bytes.constData(), size_t(bytes.size())), usec);
    _changed = true;
}

void PlotControl::setRecording(bool on)
{
    // Only the change from off to on drops the partial line; a repeated call with true leaves a
    // half-received line to be completed.
    if (on && !_recording)
        _data.dropPartialLine(); // bytes received while off are not there to join
    _recording = on;
}

void PlotControl::clear()
{
    _data.clear();
    // The flags go by channel number, and numbers are handed out anew after a clear, so an old
    // flag would hide an unrelated channel. Options and the recording state are kept.
    _hidden.clear();
    _paused = false;
    _changed = true;
}

bool PlotControl::takeChanged()
{
    const bool changed = _changed;
    _changed = false;
    return changed;
}

void PlotControl::setOptions(const PlotOptions &options)
{
    PlotOptions fitted = options;
    fitted.window = std::clamp(options.window, WINDOW_MIN, WINDOW_MAX);
    // A held span is in units of the x axis, so it must be converted when the axis changes. A
    // followed span is computed afresh each time and needs nothing.
    if (_paused && fitted.xAxis != _options.xAxis && _data.lines() > 0) {
        const int64_t last = _data.lines() - 1;
        if (fitted.xAxis == PlotXAxis::Time) {
            const auto timeAt = [&](double x) {
                return double(_data.timeOf(std::clamp<int64_t>(std::llround(x), 0, last))) / 1e6;
            };
            _held = {timeAt(_held.x0), timeAt(_held.x1)};
        } else {
            _held = {double(_data.lineAtTime(int64_t(_held.x0 * 1e6))),
                     double(std::min(_data.lineAtTime(int64_t(_held.x1 * 1e6)), last))};
        }
        // The new axis must be stored before holdWithin, because historySpan measures the history
        // by _options.
        _options = fitted;
        holdWithin(_held); // within the history as the new axis measures it
    }
    _options = fitted;
    _changed = true;
}

void PlotControl::setChannelShown(int channel, bool shown)
{
    if (channel < 0)
        return;
    // The list grows only as far as the channel named: hiding channel 3 in an empty list gives
    // three false entries and one true. A channel beyond its end counts as shown.
    if (_hidden.size() <= size_t(channel))
        _hidden.resize(size_t(channel) + 1, false);
    _hidden[size_t(channel)] = !shown;
    _changed = true;
}

void PlotControl::setPaused(bool paused)
{
    if (paused)
        hold();
    _paused = paused;
    _changed = true;
}

void PlotControl::hold()
{
    // The span is taken only on the way into the held state; holding again keeps what the user
    // zoomed or panned to.
    if (!_paused)
        _held = followedSpan();
    _paused = true;
}

void PlotControl::zoom(double at, double factor)
{
    hold();
    const double width = _held.x1 - _held.x0;
    const Span history = historySpan();
    const double minWidth = _options.xAxis == PlotXAxis::Index ? MIN_INDEX_SPAN : MIN_TIME_SPAN;
    // A followed view can be wider than a short history; taking its own width into the limit keeps
    // a small zoom from snapping it to the history's width.
    const double maxWidth = std::max(history.x1 - history.x0, width);
    const double newWidth = std::clamp(width * factor, minWidth, maxWidth);
    const double anchor = _held.x0 + std::clamp(at, 0.0, 1.0) * width;
    // The point under `at` keeps its place. With a view of 0 to 100, `at` 0.25 and factor 0.5, the
    // anchor is 25, the new width 50 and the view 12.5 to 62.5, where 25 is again a quarter of the
    // way in.
    const double x0 = anchor - at * newWidth;
    holdWithin({x0, x0 + newWidth});
    _changed = true;
}

void PlotControl::pan(double fraction)
{
    hold();
    const double shift = fraction * (_held.x1 - _held.x0);
    holdWithin({_held.x0 + shift, _held.x1 + shift});
    _changed = true;
}

// The span moved, not shrunk, so that it lies within the history; one wider than the history starts
// at its beginning.
void PlotControl::holdWithin(Span span)
{
    const Span history = historySpan();
    const double width = span.x1 - span.x0;
    // The width test comes first: a span as wide as the history cannot fit at both ends, so it is
    // pinned to the start and may reach past the newest data.
    if (width >= history.x1 - history.x0 || span.x0 < history.x0)
        span.x0 = history.x0;
    else if (span.x1 > history.x1)
        span.x0 = history.x1 - width;
    span.x1 = span.x0 + width;
    _held = span;
}

PlotControl::Span PlotControl::historySpan() const
{
    const int64_t lines = _data.lines();
    if (_options.xAxis == PlotXAxis::Index)
        return {0, std::max(double(lines - 1), MIN_INDEX_SPAN)};
    // Seconds since the epoch. The line times never decrease, so the first and last lines bound
    // the history.
    if (lines == 0)
        return {0, MIN_TIME_SPAN};
    const double first = double(_data.timeOf(0)) / 1e6;
    return {first, std::max(double(_data.timeOf(lines - 1)) / 1e6, first + MIN_TIME_SPAN)};
}

// The newest window: the last N points or seconds, from the history's start until it holds that many.
PlotControl::Span PlotControl::followedSpan() const
{
    const int64_t lines = _data.lines();
    const double n = _options.window;
    const bool index = _options.xAxis == PlotXAxis::Index;
    if (lines == 0)
        return {0, index && _options.windowUnit == PlotWindowUnit::Points ? std::max(n - 1, 1.0) : n};
    const double lastTime = double(_data.timeOf(lines - 1)) / 1e6;
    const double firstTime = double(_data.timeOf(0)) / 1e6;
    if (_options.windowUnit == PlotWindowUnit::Points) {
        const double width = std::max(n - 1, 1.0);
        if (index) {
            // With a window of 100 points the width is 99. Ten lines give 0 to 99, filling from
            // the left; 500 lines give 400 to 499.
            const double x1 = std::max(double(lines - 1), width);
            return {x1 - width, x1};
        }
        // The window still counts points here, so its width in seconds varies with how fast the
        // lines came.
        const int64_t first = std::max<int64_t>(lines - int64_t(n), 0);
        const double x0 = double(_data.timeOf(first)) / 1e6;
        return {x0, std::max(lastTime, x0 + MIN_TIME_SPAN)};
    }
    if (index) {
        // The first line no older than n seconds before the newest one; the end is kept at least
        // one point further on, so a lone line still has a width.
        const auto first = double(_data.lineAtTime(int64_t((lastTime - n) * 1e6)));
        return {first, std::max(double(lines - 1), first + 1)};
    }
    const double x1 = std::max(lastTime, firstTime + n);
    return {x1 - n, x1};
}

PlotFrame PlotControl::frame(int width) const
{
    std::vector<bool> shown(_data.channels().size(), true);
    // _hidden may be shorter than the channel list, or longer when a channel was hidden before it
    // existed, so both sizes bound the loop.
    for (size_t c = 0; c < shown.size() && c < _hidden.size(); ++c)
        shown[c] = !_hidden[c];
    const Span span = viewSpan();
    PlotFrame frame = buildPlotFrame(_data, shown, _options.xAxis, span.x0, span.x1, width);
    if (!_options.yAuto) {
        // Limits entered the wrong way round are swapped, and equal ones get a height of 1: 3 and
        // 3 become 3 to 4.
        frame.y0 = std::min(_options.yMin, _options.yMax);
        frame.y1 = std::max(_options.yMin, _options.yMax);
        if (frame.y1 <= frame.y0)
            frame.y1 = frame.y0 + 1;
        return frame;
    }
    if (frame.dataRange.empty()) {
        frame.y0 = 0;
        frame.y1 = 1;
        return frame;
    }
    double lo = frame.dataRange.lo;
    double hi = frame.dataRange.hi;
    if (hi - lo < 1e-12 * std::max(1.0, std::abs(hi))) { // one value: a band around it
        // A constant 5 gets 4 to 6, and a constant 200 gets 180 to 220; the padding below then
        // widens these to 3.9 to 6.1 and 178 to 222.
        const double room = std::max(1.0, std::abs(hi) * 0.1);
        lo -= room;
        hi += room;
    }
    const double pad = (hi - lo) * 0.05;
    frame.y0 = lo - pad;
    frame.y1 = hi + pad;
    return frame;
}

PlotPanelView PlotControl::panelView() const
{
    PlotPanelView view;
    const std::vector<PlotChannel> &channels = _data.channels();
    view.channels.reserve(channels.size());
    for (size_t c = 0; c < channels.size(); ++c)
        view.channels.push_back({QString::fromStdString(channels[c].name), channelColour(int(c)),
                                 channels[c].last, c >= _hidden.size() || !_hidden[c]});
    view.skipped = _data.skipped();
    view.lines = _data.lines();
    view.paused = _paused;
    return view;
}

quint32 PlotControl::channelColour(int channel)
{
    // The colours repeat after the sixteenth channel: channel 16 has the colour of channel 0.
    return CHANNEL_COLOURS[size_t(channel) % std::size(CHANNEL_COLOURS)];
}
