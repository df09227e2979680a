// plot/plotoptions.h — the Plot panel's view options, as the settings file keeps them.
#pragma once

enum class PlotXAxis { Index, Time };
enum class PlotWindowUnit { Seconds, Points };

struct PlotOptions {
    int window = 20; // followed: the last this many seconds or points
    PlotWindowUnit windowUnit = PlotWindowUnit::Seconds;
    PlotXAxis xAxis = PlotXAxis::Index;
    bool yAuto = true; // the y axis fits the data on screen; else it runs from yMin to yMax
    double yMin = 0;
    double yMax = 100;
};
