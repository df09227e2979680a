// plot/plotframe.cpp — points or column ranges for one picture.
#include "plot/plotframe.h"

#include <algorithm>
#include <cmath>

namespace
{

// Works out what one picture of the plot draws for x in [x0, x1]. The helpers lineAt and xOf
// convert between axis units and line numbers, plotLinesBetween picks the lines in view, and
// buildPlotFrame compares their count with the width to choose single points or one range per
// pixel column. Either way the frame also collects the range of the values it holds. Nothing is
// kept between calls.
int64_t lineAt(const PlotData &data, PlotXAxis axis, double x)
{
    if (axis == PlotXAxis::Index)
        return std::clamp<int64_t>(int64_t(std::ceil(x)), 0, data.lines());
    return data.lineAtTime(int64_t(std::ceil(x * 1e6)));
}

double xOf(const PlotData &data, PlotXAxis axis, int64_t line)
{
    return axis == PlotXAxis::Index ? double(line) : double(data.timeOf(line)) / 1e6;
}

} // namespace

PlotLines plotLinesBetween(const PlotData &data, PlotXAxis axis, double x0, double x1)
{
    PlotLines lines;
    lines.first = std::max<int64_t>(lineAt(data, axis, x0) - 1, 0);
    // The end is exclusive, so x1 is nudged up to take in a line exactly on it: by index, x1 = 10
    // gives 11, and the extra neighbour makes it 12.
    lines.end = std::min(lineAt(data, axis, std::nextafter(x1, x1 + 1)) + 1, data.lines());
    // An x1 below x0 would give a negative count, which the reserve in buildPlotFrame would turn
    // into a huge size.
    if (lines.end < lines.first)
        lines.end = lines.first;
    return lines;
}

PlotFrame buildPlotFrame(const PlotData &data, const std::vector<bool> &shown, PlotXAxis axis, double x0,
                         double x1, int width)
{
    PlotFrame frame;
    frame.x0 = x0;
    frame.x1 = x1;
    frame.width = std::max(width, 1);
    const PlotLines lines = plotLinesBetween(data, axis, x0, x1);
    const bool asPoints = lines.end - lines.first <= frame.width;
    // The columns' bounds in lines, the same for every channel.
    std::vector<int64_t> bounds;
    if (!asPoints) {
        bounds.resize(size_t(frame.width) + 1);
        const double step = (x1 - x0) / frame.width;
        for (int c = 0; c < frame.width; ++c)
            bounds[size_t(c)] = lineAt(data, axis, x0 + c * step);
        bounds[size_t(frame.width)] = lineAt(data, axis, std::nextafter(x1, x1 + 1)); // x1 itself too
    }
    for (int ch = 0; ch < int(data.channels().size()); ++ch) {
        // A channel past the end of `shown` counts as hidden.
        if (size_t(ch) >= shown.size() || !shown[size_t(ch)])
            continue;
        PlotTrace trace;
        trace.channel = ch;
        if (asPoints) {
            trace.points.reserve(size_t(lines.end - lines.first));
            for (int64_t line = lines.first; line < lines.end; ++line) {
                const float v = data.value(ch, line);
                trace.points.emplace_back(xOf(data, axis, line), double(v));
                // The neighbours outside the view are drawn but must not stretch the range.
                if (!std::isnan(v) && xOf(data, axis, line) >= x0 && xOf(data, axis, line) <= x1)
                    frame.dataRange.add(v);
            }
        } else {
            trace.columns.resize(size_t(frame.width));
            data.columnRanges(ch, bounds, trace.columns.data());
            for (const PlotRange &column : trace.columns)
                frame.dataRange.add(column);
        }
        frame.traces.push_back(std::move(trace));
    }
    return frame;
}
