// log/search/matchhighlight.cpp — marks on the matches that are on screen, and the current one brought into
// view.
#include "log/search/matchhighlight.h"
#include "log/search/logsearch.h"
#include "app/theme.h"

#include <QEvent>
#include <QScrollBar>
#include <QTextEdit>

namespace
{

// The anchor stays at `start` and the position goes to the end; a `length` of 0 gives a bare caret
// with nothing selected.
QTextCursor matchCursor(QTextDocument *doc, int start, int length)
{
    QTextCursor cursor(doc);
    cursor.setPosition(start);
    cursor.setPosition(start + length, QTextCursor::KeepAnchor);
    return cursor;
}

} // namespace

MatchHighlight::MatchHighlight(QTextEdit *pane, const LogSearch &search)
    : QObject(pane), _pane(pane), _search(search)
{
    // Calls to refresh() within one turn restart this same timer, so a burst of scrolling ends in
    // a single mark().
    _timer.setSingleShot(true);
    _timer.setInterval(0);
    connect(&_timer, &QTimer::timeout, this, &MatchHighlight::mark);
    connect(pane->verticalScrollBar(), &QScrollBar::valueChanged, this, &MatchHighlight::refresh);
    pane->viewport()->installEventFilter(this);
}

bool MatchHighlight::eventFilter(QObject *watched, QEvent *event)
{
    // A resize can change which text is on screen without moving the scroll bar.
    if (event->type() == QEvent::Resize)
        refresh();
    return QObject::eventFilter(watched, event);
}

void MatchHighlight::setActive(bool active)
{
    _active = active;
    if (active) {
        refresh();
        return;
    }
    // A mark() still pending would put the marks back after they are cleared.
    _timer.stop();
    _pane->setExtraSelections({});
}

void MatchHighlight::refresh()
{
    if (_active)
        _timer.start();
}

void MatchHighlight::mark()
{
    QList<QTextEdit::ExtraSelection> marks;
    const int length = _search.needle().size();
    if (length > 0) {
        QTextCharFormat other;
        other.setBackground(QColor(ThemeColor::BACKGROUND));
        QTextCharFormat current;
        current.setBackground(QColor(ThemeColor::BUTTON));
        current.setForeground(QColor(ThemeColor::BUTTON_TEXT));
        // A match that begins above the first character shown may still reach into the view.
        const QRect view = _pane->viewport()->rect();
        // With 100 as the first position shown and a length of 5, `from` is 96, whose match covers
        // 96 to 100. Near the top it can be negative; matchesIn() raises it to 0.
        const int from = _pane->cursorForPosition(view.topLeft()).position() - length + 1;
        const int to = _pane->cursorForPosition(view.bottomRight()).position() + 1;
        QTextDocument *doc = _pane->document();
        const int at = _search.current();
        for (const int start : _search.matchesIn(from, to))
            if (start != at)
                marks.append({matchCursor(doc, start, length), other});
        if (at >= 0 && at < to && at + length > from)
            marks.append({matchCursor(doc, at, length), current}); // last: drawn over the others
    }
    // Replaces the whole previous list, so an empty needle clears the marks.
    _pane->setExtraSelections(marks);
}

void MatchHighlight::reveal()
{
    const int at = _search.current();
    if (at < 0)
        return;
    QTextDocument *doc = _pane->document();
    const QTextCursor start = matchCursor(doc, at, 0);
    // Measured before setTextCursor(), which may itself scroll.
    const bool shown = _pane->viewport()->rect().contains(_pane->cursorRect(start));
    _pane->setTextCursor(matchCursor(doc, at, _search.needle().size())); // scrolls it to the nearest edge
    if (!shown) {
        QScrollBar *bar = _pane->verticalScrollBar();
        // cursorRect() is relative to the viewport: with the bar at 1000, the caret at 580 and a
        // height of 600, the new value is 1280.
        bar->setValue(bar->value() + _pane->cursorRect(start).center().y() - _pane->viewport()->height() / 2);
    }
    // When nothing scrolled, valueChanged does not fire, yet the current match may have changed.
    refresh();
}
