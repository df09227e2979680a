// log/search/findcontrol.h — finding a text in the log, without a widget: the query, the match asked for, the
// search run in slices between the turns of the event loop, and what the find bar shows as it goes.
#pragma once

#include "log/search/logsearch.h"

#include <QObject>
#include <QTimer>

#include <functional>

// What the find bar and the marks show after a slice of the search.
struct FindView {
    QString counter;     // empty: nothing to find
    bool none = false;   // the whole log is searched and holds no match
    bool reveal = false; // the match asked for is found: it is to be brought into view
};

class FindControl : public QObject
{
    Q_OBJECT
public:
    // Searches `text`; `firstShown` gives the position at the top of the view, where a search with no
    // current match starts.
    FindControl(const SearchText &text, std::function<int()> firstShown);

    // The bar's text or its case rule changed: a longer text starts where the match was.
    void setQuery(const QString &text, bool matchCase);
    void next();
    void previous();
    void close();
    // The log changed where changeStart() says. True while there is a text to find: the marks follow.
    bool textChanged(int position, int removed, int added);

    bool hasMatch() const { return _search.current() >= 0; }
    const LogSearch &search() const { return _search; }

signals:
    void viewChanged(const FindView &view);

private:
    void find(LogSearch::Direction direction, int origin);
    void run();

    LogSearch _search;
    const std::function<int()> _firstShown;
    QTimer _timer;        // the next slice, after the events that wait
    bool _reveal = false; // a find was asked for: its match is to be brought into view
};
