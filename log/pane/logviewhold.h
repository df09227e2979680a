// log/pane/logviewhold.h — keeps the log's view where it is while lines are added. Added lines scroll the
// log to its end; while the find bar shows a match, the view stays on that match instead.
#pragma once

#include <QAbstractScrollArea>
#include <QScrollBar>

class LogViewHold
{
public:
    LogViewHold(QAbstractScrollArea *pane, bool hold) : _pane(hold ? pane : nullptr)
    {
        if (_pane)
            _value = _pane->verticalScrollBar()->value();
    }
    ~LogViewHold()
    {
        if (_pane)
            _pane->verticalScrollBar()->setValue(_value);
    }
    LogViewHold(const LogViewHold &) = delete;
    LogViewHold &operator=(const LogViewHold &) = delete;

private:
    QAbstractScrollArea *_pane;
    int _value = 0;
};
