// log/search/matchhighlight.h — the matches of a search that are on screen, marked in the log pane, the
// current one in a stronger colour. Only what is on screen is looked at, again after each scroll,
// resize or change, at most once per turn of the event loop.
#pragma once

#include <QObject>
#include <QTimer>

class LogSearch;
class QTextEdit;

class MatchHighlight : public QObject
{
    Q_OBJECT
public:
    // Owned by the pane.
    MatchHighlight(QTextEdit *pane, const LogSearch &search);

    // Marks shown (from the next turn on) or taken away at once.
    void setActive(bool active);
    // The marks are to be looked at again.
    void refresh();
    // Selects the current match in the pane and scrolls it into view, to the middle when it was off
    // screen.
    void reveal();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void mark();

    QTextEdit *_pane;
    const LogSearch &_search;
    QTimer _timer;
    bool _active = false;
};
