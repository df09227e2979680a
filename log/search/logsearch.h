// log/search/logsearch.h — finding a text in the log as the pane shows it. Every place where the text occurs
// within one line is a match, overlapping ones too ("FF FF" occurs twice in "FF FF FF"). The work is
// done in pieces that the caller runs until a deadline, so that a log of a hundred megabytes never
// holds up the event loop: first the match asked for, then the number of the current match, then the
// count of all matches, which grows as it proceeds. The log may grow or be cleared between two pieces.
#pragma once

#include <QDeadlineTimer>
#include <QString>
#include <QVector>

// A line of the searched text: where it starts and its characters, without its end.
struct SearchLine {
    int start = 0;
    QString text;
};

// The searched text by position, as the lines of a document with one character between two lines.
class SearchText
{
public:
    virtual ~SearchText() = default;
    virtual int length() const = 0;
    // The line that holds `position` (0 <= position <= length()); a line holds its end too.
    virtual SearchLine lineAt(int position) const = 0;
};

// Finds a text within one line: plain substring, with or without case; case is folded one UTF-16
// unit at a time.
class LineMatcher
{
public:
    LineMatcher() = default;
    LineMatcher(const QString &needle, Qt::CaseSensitivity cs);
    int size() const { return _needle.size(); }
    // Calls `found(start)` for each match in `text` that starts in [from, until), in order.
    template <typename Found> void each(const QString &text, int from, int until, Found found) const;

private:
    bool matchesAt(const QChar *at) const;

    QString _needle; // folded when case does not matter
    Qt::CaseSensitivity _cs = Qt::CaseSensitive;
    QVector<QChar> _firsts; // every unit that folds to the first one; empty: test each position
};

class LogSearch
{
public:
    enum Direction { Forward, Backward };

    explicit LogSearch(const SearchText &text, int piece = 256 * 1024);

    // A new text to find (empty: none) and its case rule. The current match and the count start anew.
    void setQuery(const QString &needle, Qt::CaseSensitivity cs);
    const QString &needle() const { return _needle; }
    // The text changed (as QTextDocument::contentsChange tells it): matches after the change move with
    // it; a count that passed the change starts again.
    void textChanged(int position, int removed, int added);

    // Asks for the match after (or before) the current one, wrapping around the end; with no current
    // match, the first one at or after `origin` (or the last one before it).
    void find(Direction direction, int origin);
    // Works until the deadline, at least one piece. True while work remains.
    bool work(const QDeadlineTimer &deadline);

    bool finding() const { return _find.active; }
    // Where the current match starts, or -1.
    int current() const { return _current; }
    // The current match's number, from 1; 0 while not known.
    int index() const { return _index; }
    // Matches counted so far, and whether the count has reached the end of the text.
    int count() const { return _count; }
    bool counted() const { return _scanned >= lastStart(); }
    // Where the matches that start in [from, to) start.
    QVector<int> matchesIn(int from, int to) const;

private:
    // Calls `found` for the matches that start in [from, limit) within the line that holds `from` and
    // one piece; returns where the next piece starts.
    template <typename Found> int scan(int from, int limit, Found found) const;
    // One past the last position where a match can start in the text as it is now.
    int lastStart() const;
    void startFind();
    void findStep();
    void indexStep();
    void countStep();
    void restartCount();
    void forgetIndex();
    void finishFind(int found, bool wrapped);

    const SearchText &_text;
    int _piece;
    QString _needle;
    LineMatcher _matcher;
    int _current = -1;
    int _index = 0;
    int _count = 0;
    int _scanned = 0; // matches that start before it are counted
    int _indexAt = 0; // counting the matches before the current one, when the count passed it already
    int _indexCount = 0;
    struct Find {
        bool active = false;
        Direction direction = Forward;
        int origin = 0; // the current match, or where a search with none started
        bool fromCurrent = false;
        bool wrapped = false;
        int at = 0;       // the next start to look at (forward), or one past it (backward)
        int examined = 0; // the text's last start (one past it) when the search wrapped around
    } _find;
};

// The counter of the find bar: "n of m"; "? of m" while the current match's number is not known, and
// "0 of m" with no current match. A count still running is shown as far as it got, but never below n.
QString matchCounterText(bool hasCurrent, int index, int count);
