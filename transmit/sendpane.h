// transmit/sendpane.h — the send pane's state, without a widget: one send per press or a loop of them,
// whether the loop runs, the line ending of text sends, the texts sent, and whether the user has been
// told that the pane's text is past what the settings file keeps.
#pragma once

#include "transmit/lineending.h"
#include "transmit/sendhistory.h"

class SendPane
{
public:
    // What a press of the Send button does now.
    enum class Press { SendOnce, StartLoop, StopLoop };
    Press press() const;

    bool loopMode() const { return _loopMode; }
    // A running loop is stopped before its mode is left.
    void setLoopMode(bool on);
    bool loopSending() const { return _loopSending; }
    void setLoopSending(bool on) { _loopSending = on; }
    // Whether a period's trigger sends. One queued before a stop arrives after it: Stop means stop. One
    // that comes while the last send is still being written is skipped rather than piling sends up.
    bool sendsOnTrigger(bool writing) const { return _loopSending && !writing; }

    LineEnding lineEnding() const { return _lineEnding; }
    void setLineEnding(LineEnding ending) { _lineEnding = ending; }

    SendHistory &history() { return _history; }
    const SendHistory &history() const { return _history; }

    // Whether the pane's text is past what the settings file keeps. True as it goes past, so the user
    // is told once rather than at every keystroke, and again only after it came back under.
    bool setTextPastStoredMax(bool past);

private:
    bool _loopMode = false;
    bool _loopSending = false;
    LineEnding _lineEnding = LineEnding::None; // of text sends
    SendHistory _history;
    bool _textPastStoredMax = false;
};
