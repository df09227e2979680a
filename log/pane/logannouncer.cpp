// log/pane/logannouncer.cpp — the log pane's text events for a screen reader, a few a second at most.
#include "log/pane/logannouncer.h"
#include "log/engine/linechange.h"
#include "log/pane/logaccessible.h"

#include <QAccessible>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>

int excerptStart(const QString &tail)
{
    for (int i = 0; i + 1 < tail.size(); ++i) {
        const QChar c = tail.at(i);
        if (c == QLatin1Char('\n') || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return i + 1;
    }
    return 0;
}

LogAnnouncer::LogAnnouncer(QTextEdit *pane) : QObject(pane), _pane(pane)
{
    for (QObject *child : pane->children()) {
        if (child->inherits("QWidgetTextControl"))
            _control = child;
    }
    _timer.setSingleShot(true);
    connect(&_timer, &QTimer::timeout, this, &LogAnnouncer::announce);
    connect(pane->document(), &QTextDocument::contentsChange, this, &LogAnnouncer::contentsChange);
    cutQtTextEvents();
}

void LogAnnouncer::cutQtTextEvents()
{
    // The control's one handler of this signal is the one that sends text events. Qt 5 connects it as
    // a named slot, Qt 6 as a private member function that no name reaches, so it is cut by receiver.
    if (_control)
        QObject::disconnect(_pane->document(), &QTextDocument::contentsChange, _control, nullptr);
}

void LogAnnouncer::contentsChange(int position, int removed, int added)
{
    const int from = changeStart(_pane->document(), position, removed, added);
    // Reconnected by a clear, Qt's handler comes after this one, which cuts it before it is called.
    cutQtTextEvents();
    if (!QAccessible::isActive()) {
        _start = _end = 0;
        return;
    }
    if (removed > 0) {
        const auto afterRemoval = [from, removed](int position) {
            return position <= from ? position : std::max(from, position - removed);
        };
        _start = afterRemoval(_start);
        _end = afterRemoval(_end);
        const int toldStart = _toldStart;
        _toldStart = afterRemoval(_toldStart);
        tellRemoved(std::max(0, from - toldStart), removed);
    }
    if (added <= 0)
        return;
    if (_start < _end && (from < _start || from > _end)) {
        // Text added away from the text not yet told of (the user typing while data comes in): the
        // earlier text is told of first, so that every event tells of one stretch of new text.
        if (from < _start) {
            _start += added;
            _end += added;
        }
        announce();
    }
    if (_start == _end)
        _start = _end = from;
    _end += added;
    if (!_timer.isActive()) {
        // At once after a quiet spell (on the next turn of the event loop, so that the parts of one
        // line go together), else when the last event is far enough behind.
        const qint64 since = _lastAnnounced.isValid() ? _lastAnnounced.elapsed() : LOG_ANNOUNCE_MS;
        _timer.start(int(std::max<qint64>(0, LOG_ANNOUNCE_MS - since)));
    }
}

// The count of removed characters, as spaces, as Qt tells it; a cleared log of a million lines is told
// as a short removal rather than a string as long as the log.
void LogAnnouncer::tellRemoved(int offset, int count)
{
    QAccessibleTextRemoveEvent event(_pane, offset,
                                     QString(std::min(count, LOG_EXCERPT_CHARS), QLatin1Char(' ')));
    QAccessible::updateAccessibility(&event);
}

void LogAnnouncer::announce()
{
    const int start = _start;
    const int end = std::min(_end, _pane->document()->characterCount() - 1);
    _start = _end = 0;
    _timer.stop();
    if (start >= end || !QAccessible::isActive())
        return;
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(_pane);
    QAccessibleTextInterface *text = accessible ? accessible->textInterface() : nullptr;
    if (!text)
        return;
    // A screen reader sees a stretch of the log; text that left its front is told as removed there.
    const LogTextWindow window = logTextWindow(_pane);
    if (window.start > _toldStart)
        tellRemoved(0, window.start - _toldStart);
    _toldStart = window.start;
    _lastAnnounced.start();
    // The text as the pane's own text interface gives it, so that offsets and characters agree with
    // what a screen reader reads back.
    const int first = std::max({start, end - LOG_EXCERPT_CHARS, window.start});
    if (first >= end)
        return;
    const QString tail = text->text(first - window.start, end - window.start);
    const int skip = first > start ? excerptStart(tail) : 0;
    QAccessibleTextInsertEvent event(_pane, first - window.start + skip, tail.mid(skip));
    QAccessible::updateAccessibility(&event);
}
