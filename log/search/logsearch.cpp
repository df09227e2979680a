// log/search/logsearch.cpp — finding a text in the log, in pieces: the asked-for match, the current match's
// number, the count.
#include "log/search/logsearch.h"

#include <QStringView>

#include <algorithm>
#include <climits>

namespace
{

// Beyond this many units that fold to the needle's first one, each position is tested instead.
const int MAX_FIRSTS = 4;

} // namespace

LineMatcher::LineMatcher(const QString &needle, Qt::CaseSensitivity cs) : _needle(needle), _cs(cs)
{
    if (_needle.isEmpty())
        return;
    if (cs == Qt::CaseSensitive) {
        _firsts = {_needle.at(0)};
        return;
    }
    for (QChar &c : _needle)
        c = c.toCaseFolded();
    // The units to look for first: a fast scan for each finds the places worth comparing.
    for (uint u = 0; u <= 0xFFFF; ++u) {
        if (QChar::toCaseFolded(u) != _needle.at(0).unicode())
            continue;
        if (_firsts.size() == MAX_FIRSTS) {
            _firsts.clear();
            return;
        }
        _firsts.append(QChar(ushort(u)));
    }
}

bool LineMatcher::matchesAt(const QChar *at) const
{
    const QChar *needle = _needle.constData();
    const int n = _needle.size();
    if (_cs == Qt::CaseSensitive)
        return std::equal(needle, needle + n, at);
    for (int k = 0; k < n; ++k)
        if (at[k].toCaseFolded() != needle[k])
            return false;
    return true;
}

template <typename Found> void LineMatcher::each(const QString &text, int from, int until, Found found) const
{
    const int n = _needle.size();
    until = std::min<int>(until, text.size() - n + 1);
    if (n == 0 || from >= until)
        return;
    const QChar *data = text.constData();
    if (_firsts.isEmpty()) {
        for (int i = from; i < until; ++i)
            if (matchesAt(data + i))
                found(i);
        return;
    }
    // The next place of each first unit, kept between matches so that a rare one is looked for once.
    const QStringView view(data, until);
    int next[MAX_FIRSTS];
    const int firsts = _firsts.size();
    for (int v = 0; v < firsts; ++v) {
        const qsizetype at = view.indexOf(_firsts.at(v), from);
        next[v] = at < 0 ? INT_MAX : int(at);
    }
    for (;;) {
        const int v = int(std::min_element(next, next + firsts) - next);
        const int at = next[v];
        if (at == INT_MAX)
            return;
        if (matchesAt(data + at))
            found(at);
        const qsizetype again = view.indexOf(_firsts.at(v), at + 1);
        next[v] = again < 0 ? INT_MAX : int(again);
    }
}

LogSearch::LogSearch(const SearchText &text, int piece) : _text(text), _piece(std::max(1, piece))
{
}

void LogSearch::setQuery(const QString &needle, Qt::CaseSensitivity cs)
{
    _needle = needle;
    _matcher = LineMatcher(needle, cs);
    _current = -1;
    _find = Find();
    forgetIndex();
    restartCount();
}

int LogSearch::lastStart() const
{
    return _needle.isEmpty() ? 0 : std::max<int>(0, _text.length() - _needle.size() + 1);
}

template <typename Found> int LogSearch::scan(int from, int limit, Found found) const
{
    const SearchLine line = _text.lineAt(from);
    const int to = std::min<int>({int(line.start + line.text.size() + 1), limit, from + _piece});
    _matcher.each(line.text, from - line.start, to - line.start, [&](int at) { found(line.start + at); });
    return to;
}

void LogSearch::restartCount()
{
    _count = 0;
    _scanned = 0;
}

void LogSearch::forgetIndex()
{
    _index = 0;
    _indexAt = 0;
    _indexCount = 0;
}

void LogSearch::textChanged(int position, int removed, int added)
{
    if (_needle.isEmpty())
        return;
    const int n = _needle.size();
    // Matches that start from here on may have changed; those before it read nothing of the change.
    const int affected = position - n + 1;
    if (_scanned > affected)
        restartCount();
    if (_current >= 0 && _current + n > position) {
        _current = _current >= position + removed ? _current + added - removed : -1;
        forgetIndex();
    }
    if (!_find.active)
        return;
    // Text added at the end is met by a search going forward, and a search that passed the end already
    // stops before it. Any other change starts the search again from the match (or place) it left.
    const bool atEnd = removed == 0 && position + added >= _text.length();
    if (atEnd)
        return;
    if (_find.fromCurrent && _current >= 0) {
        _find.origin = _current;
    } else {
        if (_find.origin >= position + removed)
            _find.origin += added - removed;
        else
            _find.origin = std::min(_find.origin, position);
        _find.fromCurrent = false;
    }
    startFind();
}

void LogSearch::find(Direction direction, int origin)
{
    if (_needle.isEmpty())
        return;
    _find = Find();
    _find.active = true;
    _find.direction = direction;
    _find.fromCurrent = _current >= 0;
    _find.origin = _find.fromCurrent ? _current : std::clamp(origin, 0, _text.length());
    startFind();
}

void LogSearch::startFind()
{
    _find.wrapped = false;
    if (_find.direction == Forward)
        _find.at = _find.fromCurrent ? _find.origin + 1 : _find.origin;
    else
        _find.at = _find.origin;
}

bool LogSearch::work(const QDeadlineTimer &deadline)
{
    if (_needle.isEmpty())
        return false;
    for (;;) {
        if (_find.active)
            findStep();
        else if (_current >= 0 && _index == 0 && _current < _scanned)
            indexStep();
        else if (!counted())
            countStep();
        else
            return false;
        if (deadline.hasExpired())
            return true;
    }
}

void LogSearch::findStep()
{
    const int end = lastStart();
    if (_find.direction == Forward) {
        // First from the origin to the end, then from the start up to the origin (itself included when
        // it is the current match: a lone match is found again).
        const int limit = _find.wrapped ? std::min(end, _find.origin + (_find.fromCurrent ? 1 : 0)) : end;
        if (_find.at >= limit) {
            if (_find.wrapped)
                return finishFind(-1, true);
            _find.wrapped = true;
            _find.examined = end;
            _find.at = 0;
            return;
        }
        int first = -1;
        const int to = scan(_find.at, limit, [&first](int at) {
            if (first < 0)
                first = at;
        });
        if (first >= 0)
            return finishFind(first, _find.wrapped);
        _find.at = to;
        return;
    }
    // Backward: from the origin down to the start, then from the end down to the origin.
    const int limit = _find.wrapped ? std::min(_find.origin, end) : 0;
    if (_find.at <= limit) {
        if (_find.wrapped)
            return finishFind(-1, true);
        _find.wrapped = true;
        _find.examined = end;
        _find.at = end;
        return;
    }
    const SearchLine line = _text.lineAt(_find.at - 1);
    const int from = std::max({line.start, _find.at - _piece, limit});
    int last = -1;
    scan(from, _find.at, [&last](int at) { last = at; });
    if (last >= 0)
        return finishFind(last, _find.wrapped);
    _find.at = from;
}

void LogSearch::finishFind(int found, bool wrapped)
{
    const Find done = _find;
    _find = Find();
    if (found < 0) {
        // Every match would have been met: there is none in the text the search went through.
        _current = -1;
        forgetIndex();
        _count = 0;
        _scanned = std::max(_scanned, done.examined);
        return;
    }
    const bool known = done.fromCurrent && _index > 0;
    int index = 0;
    if (done.direction == Forward)
        index = wrapped ? 1 : (known ? _index + 1 : 0);
    else if (wrapped)
        index = counted() && lastStart() == done.examined ? _count : 0; // the last match there is
    else
        index = known ? _index - 1 : 0;
    _current = found;
    forgetIndex();
    _index = index;
}

void LogSearch::indexStep()
{
    if (_indexAt < _current)
        _indexAt = scan(_indexAt, _current, [this](int) { ++_indexCount; });
    if (_indexAt >= _current)
        _index = _indexCount + 1;
}

void LogSearch::countStep()
{
    const int from = _scanned;
    const int countBefore = _count;
    int beforeCurrent = 0;
    _scanned = scan(from, lastStart(), [this, &beforeCurrent](int at) {
        ++_count;
        if (at < _current)
            ++beforeCurrent;
    });
    // The count passes the current match: its number is the count before it, plus one.
    if (_index == 0 && _current >= from && _current < _scanned)
        _index = countBefore + beforeCurrent + 1;
}

QVector<int> LogSearch::matchesIn(int from, int to) const
{
    QVector<int> starts;
    to = std::min(to, lastStart());
    for (int at = std::max(0, from); at < to;)
        at = scan(at, to, [&starts](int start) { starts.append(start); });
    return starts;
}

QString matchCounterText(bool hasCurrent, int index, int count)
{
    if (!hasCurrent)
        return QStringLiteral("0 of %1").arg(count);
    if (index == 0)
        return QStringLiteral("? of %1").arg(count);
    return QStringLiteral("%1 of %2").arg(index).arg(std::max(index, count));
}
