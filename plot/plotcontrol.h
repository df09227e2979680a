// plot/plotcontrol.h — the Plot panel's state, without a widget: the history the received lines make,
// which channels are shown, following the newest data or holding a view the user zooms and pans, the
// window followed, the y range, and what the x axis counts.
#pragma once

#include "plot/plotdata.h"
#include "plot/plotframe.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <vector>

struct PlotChannelRow {
    QString name;
    quint32 rgb; // 0xRRGGBB
    float last;  // NaN before the channel's first value
    bool shown;
};

// What the panel's controls show.
struct PlotPanelView {
    std::vector<PlotChannelRow> channels;
    qint64 skipped = 0;
    qint64 lines = 0;
    bool paused = false;
};

class PlotControl
{
public:
    static constexpr int WINDOW_MIN = 1;
    static constexpr int WINDOW_MAX = 1000000;

    // Received bytes at a time (microseconds since the epoch); kept only while recording.
    void receive(const QByteArray &bytes, qint64 usec);
    // On while the panel is open. Turned on, a line half received before starts no line.
    void setRecording(bool on);
    bool recording() const { return _recording; }
    void clear();
    // Whether anything the picture or the panel shows changed since the last take.
    bool takeChanged();

    const PlotOptions &options() const { return _options; }
    void setOptions(const PlotOptions &options);
    void setChannelShown(int channel, bool shown);

    // A held view stays where it is as lines come; following shows the newest window again.
    bool paused() const { return _paused; }
    void setPaused(bool paused);
    void follow() { setPaused(false); }
    // The view grows by `factor` (below 1 zooms in) about the point `at` of its width (0 left, 1 right);
    // pans by `fraction` of its width (positive: to later data). Both hold the view first.
    void zoom(double at, double factor);
    void pan(double fraction);

    // The picture for `width` pixel columns, with its y range.
    PlotFrame frame(int width) const;
    PlotPanelView panelView() const;
    // A channel's colour as 0xRRGGBB: apart from its neighbours' and from the pane's white.
    static quint32 channelColour(int channel);

    // The whole history as CSV: a header of "time" and the channels' names, then a row per line of
    // values with its receive time (ISO 8601, local, to the millisecond) and each channel's value,
    // empty where the line had none. It comes in pieces of about CSV_PIECE bytes, whole rows each, then
    // an empty piece, so that a long history's text is never made whole (Qt 5 holds at most 2 GiB in
    // one array). The history must stay as it is until the empty piece.
    static constexpr int CSV_PIECE = 1 << 20;
    std::function<QByteArray()> csvPieces() const;

    const PlotData &data() const { return _data; }

private:
    struct Span {
        double x0, x1;
    };
    Span followedSpan() const;
    Span historySpan() const;
    Span viewSpan() const { return _paused ? _held : followedSpan(); }
    void hold();
    void holdWithin(Span span);

    PlotData _data;
    PlotOptions _options;
    std::vector<bool> _hidden; // by channel; a new channel is shown
    bool _recording = false;
    bool _paused = false;
    Span _held{0, 1};
    bool _changed = true;
};
