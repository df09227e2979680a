// log/find.cpp — finding a text in the log: Ctrl+F opens the find bar under the log pane; the search
// runs in slices between the turns of the event loop, the bar shows where it got, and the matches on
// screen are marked.
#include "app/mainwindow.h"
#include "log/documenttext.h"
#include "log/linechange.h"
#include "log/matchhighlight.h"
#include "widgets/findbar.h"

#include <QAction>
#include <QTimer>

namespace
{

// The longest the search holds the event loop in one turn.
const int SEARCH_SLICE_MS = 12;

} // namespace

void MainWindow::setupFind()
{
    findBar = new FindBar(centerFrame);
    verticalLayout_2->addWidget(findBar);
    findBar->hide();
    actionFind = new QAction(QStringLiteral("Find in Log"), this);
    actionFind->setObjectName(QStringLiteral("actionFind"));
    actionFind->setShortcut(QKeySequence::Find);
    actionFind->setShortcutContext(Qt::ApplicationShortcut); // from a floating panel too
    addAction(actionFind);
    _logSearch = std::make_unique<LogSearch>(*new DocumentText(txtEdtOutput->document()));
    _matchHighlight = new MatchHighlight(txtEdtOutput, *_logSearch);
    _searchTimer = new QTimer(this);
    _searchTimer->setInterval(0);
    connect(_searchTimer, &QTimer::timeout, this, &MainWindow::runSearch);
    connect(actionFind, &QAction::triggered, this, &MainWindow::onFind);
    connect(findBar, &FindBar::queryChanged, this, &MainWindow::onFindQueryChanged);
    connect(findBar, &FindBar::nextRequested, this, &MainWindow::onFindNext);
    connect(findBar, &FindBar::previousRequested, this, &MainWindow::onFindPrevious);
    connect(findBar, &FindBar::closeRequested, this, &MainWindow::onFindClosed);
    connect(txtEdtOutput->document(), &QTextDocument::contentsChange, this, &MainWindow::onLogChanged);
}

void MainWindow::onFind()
{
    if (!findBar->isHidden()) {
        findBar->open();
        return;
    }
    findBar->open();
    onFindQueryChanged(); // the text kept from the last time is searched again
}

void MainWindow::onFindQueryChanged()
{
    const int keep = _logSearch->current(); // a longer text starts where the match was
    _logSearch->setQuery(findBar->text(), findBar->matchCase() ? Qt::CaseSensitive : Qt::CaseInsensitive);
    _matchHighlight->setActive(true);
    if (!findBar->text().isEmpty())
        findMatch(LogSearch::Forward, keep >= 0 ? keep : firstShownPosition());
    runSearch();
}

void MainWindow::onFindNext()
{
    if (!_logSearch->finding())
        findMatch(LogSearch::Forward, firstShownPosition());
    runSearch();
}

void MainWindow::onFindPrevious()
{
    if (!_logSearch->finding())
        findMatch(LogSearch::Backward, firstShownPosition());
    runSearch();
}

void MainWindow::onFindClosed()
{
    findBar->hide();
    _searchTimer->stop();
    _logSearch->setQuery(QString(), Qt::CaseInsensitive);
    _matchHighlight->setActive(false);
    txtEdtOutput->setFocus(Qt::OtherFocusReason); // where the match found last is selected
}

void MainWindow::onLogChanged(int position, int removed, int added)
{
    _logSearch->textChanged(changeStart(txtEdtOutput->document(), position, removed, added), removed, added);
    if (_logSearch->needle().isEmpty())
        return;
    _searchTimer->start(); // the count takes in the new text; the counter follows
    _matchHighlight->refresh();
}

void MainWindow::findMatch(LogSearch::Direction direction, int origin)
{
    _logSearch->find(direction, origin);
    _revealMatch = _logSearch->finding();
}

void MainWindow::runSearch()
{
    if (_logSearch->work(QDeadlineTimer(SEARCH_SLICE_MS)))
        _searchTimer->start();
    else
        _searchTimer->stop();
    showSearch();
}

void MainWindow::showSearch()
{
    const bool any = !_logSearch->needle().isEmpty();
    const int current = _logSearch->current();
    const bool none =
        any && current < 0 && !_logSearch->finding() && _logSearch->counted() && _logSearch->count() == 0;
    findBar->setCounter(
        any ? matchCounterText(current >= 0, _logSearch->index(), _logSearch->count()) : QString(), none);
    if (_revealMatch && !_logSearch->finding()) {
        _revealMatch = false;
        _matchHighlight->reveal();
    }
    _matchHighlight->refresh();
}

int MainWindow::firstShownPosition() const
{
    return txtEdtOutput->cursorForPosition(QPoint(0, 0)).position();
}

bool MainWindow::findHoldsLogView() const
{
    return findBar && !findBar->isHidden() && _logSearch->current() >= 0;
}
