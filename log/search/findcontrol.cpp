// log/search/findcontrol.cpp — the find bar's intents turned into the search's work, a slice per turn.
#include "log/search/findcontrol.h"

namespace
{

// The longest the search holds the event loop in one turn.
const int SEARCH_SLICE_MS = 12;

} // namespace

FindControl::FindControl(const SearchText &text, std::function<int()> firstShown)
    : _search(text), _firstShown(std::move(firstShown))
{
    _timer.setInterval(0);
    connect(&_timer, &QTimer::timeout, this, &FindControl::run);
}

void FindControl::setQuery(const QString &text, bool matchCase)
{
    const int keep = _search.current();
    _search.setQuery(text, matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive);
    if (!text.isEmpty())
        find(LogSearch::Forward, keep >= 0 ? keep : _firstShown());
    run();
}

void FindControl::next()
{
    if (!_search.finding())
        find(LogSearch::Forward, _firstShown());
    run();
}

void FindControl::previous()
{
    if (!_search.finding())
        find(LogSearch::Backward, _firstShown());
    run();
}

void FindControl::close()
{
    _timer.stop();
    _search.setQuery(QString(), Qt::CaseInsensitive);
}

bool FindControl::textChanged(int position, int removed, int added)
{
    _search.textChanged(position, removed, added);
    if (_search.needle().isEmpty())
        return false;
    _timer.start(); // the count takes in the new text; the counter follows
    return true;
}

void FindControl::find(LogSearch::Direction direction, int origin)
{
    _search.find(direction, origin);
    _reveal = _search.finding();
}

void FindControl::run()
{
    if (_search.work(QDeadlineTimer(SEARCH_SLICE_MS)))
        _timer.start();
    else
        _timer.stop();
    FindView view;
    const bool any = !_search.needle().isEmpty();
    const int current = _search.current();
    if (any)
        view.counter = matchCounterText(current >= 0, _search.index(), _search.count());
    view.none = any && current < 0 && !_search.finding() && _search.counted() && _search.count() == 0;
    if (_reveal && !_search.finding()) {
        _reveal = false;
        view.reveal = current >= 0; // none found: the view stays
    }
    emit viewChanged(view);
}
