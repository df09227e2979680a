// log/pane/logannouncer.h — what a screen reader hears of the log pane while data streams in. Qt's text edit
// raises an accessibility event for every change of its document, carrying all the text the change
// added: a fast device sent its whole stream a second time, over D-Bus to the screen reader. Instead the
// pane tells of new text at most a few times a second, with the end of it; the text stays there to be
// read through its accessible text interface (log/pane/logaccessible.h), whose offsets the events use.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

class QTextEdit;

// The most characters one event carries: the end of the new text, which a screen reader may speak.
const int LOG_EXCERPT_CHARS = 500;
// The least time between two events that tell of new text.
const int LOG_ANNOUNCE_MS = 250;

// Where the excerpt starts in `tail`, the last characters of a longer new text: just after its first
// line end when text follows it, so that it begins with a whole line; otherwise at its start.
int excerptStart(const QString &tail);

class LogAnnouncer : public QObject
{
    Q_OBJECT
public:
    // Takes over the pane's text events for as long as the pane lives (it is the parent).
    explicit LogAnnouncer(QTextEdit *pane);

private:
    void contentsChange(int from, int removed, int added);
    // Qt's edit control connects its own handler again whenever the pane is cleared.
    void cutQtTextEvents();
    void announce();
    void tellRemoved(int offset, int count);

    QTextEdit *_pane;
    QPointer<QObject> _control; // the pane's QWidgetTextControl
    // New text not yet told of, as document positions; empty when _start == _end.
    int _start = 0;
    int _end = 0;
    // Where the stretch of the log a screen reader sees started when it was last told of a change.
    int _toldStart = 0;
    QTimer _timer;
    QElapsedTimer _lastAnnounced;
};
