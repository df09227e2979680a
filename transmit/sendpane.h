// transmit/sendpane.h — the send pane's state, without a widget: one send per press or a loop of them,
// whether the loop runs, the line ending of text sends, what Enter does, the texts sent, and whether the
// user has been told that the pane's text is past what the settings file keeps.
#pragma once

#include "transmit/lineending.h"
#include "transmit/sendhistory.h"

#include <QString>
#include <Qt>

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
    // What a text send of the pane puts on the wire: withLineEnding, except that an empty text is the
    // ending alone, as Enter on an empty line of a console sends it (with None, still nothing).
    QString sentText(const QString &text) const;

    // "Enter sends": Enter in the pane's text sends it, Shift+Enter adds a line.
    bool enterSends() const { return _enterSends; }
    void setEnterSends(bool on) { _enterSends = on; }
    // What Enter (either key) does. Edit: what a text box does; so it is while off, with Shift, Ctrl,
    // Alt or Meta, and while an input method composes (its Enter ends the composing). Line: one send, as
    // a console's line, and once it went the pane is emptied for the next (the history keys bring it
    // back); held down, the ending alone follows. Press: as the Send button in loop mode, Start or Stop,
    // the text kept for the loop; held down, nothing more, so that a loop is not started and stopped by
    // turns.
    enum class Enter { Edit, Line, Press, Ignore };
    Enter enter(Qt::KeyboardModifiers modifiers, bool autoRepeat, bool composing) const;
    // The keys of the pane's text, as a screen reader describes them.
    QString keys() const;

    SendHistory &history() { return _history; }
    const SendHistory &history() const { return _history; }

    // Whether the pane's text is past what the settings file keeps. True as it goes past, so the user
    // is told once rather than at every keystroke, and again only after it came back under.
    bool setTextPastStoredMax(bool past);

private:
    bool _loopMode = false;
    bool _loopSending = false;
    LineEnding _lineEnding = LineEnding::None; // of text sends
    bool _enterSends = false;
    SendHistory _history;
    bool _textPastStoredMax = false;
};
