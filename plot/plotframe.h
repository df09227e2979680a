// plot/plotframe.h — what one picture of the plot shows, worked out for the pane's width: for each
// shown channel either its points, when the view holds fewer lines than the pane has pixel columns, or
// the lowest and highest value of each column, so that drawing costs the width and not the history.
#pragma once

#include "plot/plotdata.h"
#include "plot/plotoptions.h"

#include <QPointF>

#include <vector>

struct PlotTrace {
    int channel = 0;
    std::vector<QPointF> points;    // x in the axis' units; y NaN where the line had no value
    std::vector<PlotRange> columns; // one per pixel column, left to right; used when points is empty
};

struct PlotFrame {
    double x0 = 0, x1 = 1; // the axis' ends: a sample index, or seconds since the epoch
    double y0 = 0, y1 = 1;
    int width = 0; // pixel columns
    std::vector<PlotTrace> traces;
    // The range of every value in the frame, shown channels only; empty when there is none.
    PlotRange dataRange;
};

// The lines a channel is drawn from between x0 and x1 (axis units): [first, end), one more each side
// where there is one, so the trace runs on to the pane's edges.
struct PlotLines {
    int64_t first = 0;
    int64_t end = 0;
};
PlotLines plotLinesBetween(const PlotData &data, PlotXAxis axis, double x0, double x1);

// The frame of channels whose `shown` flag is set, for x in [x0, x1] across `width` columns. Its y
// range is left to the caller.
PlotFrame buildPlotFrame(const PlotData &data, const std::vector<bool> &shown, PlotXAxis axis, double x0,
                         double x1, int width);
