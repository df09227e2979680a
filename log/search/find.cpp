// log/search/find.cpp — finding a text in the log: Ctrl+F opens the find bar under the log pane; its intents
// go to the find controller (log/search/findcontrol.h), the bar shows where the search got, and the matches
// on screen are marked.
#include "app/mainwindow.h"
#include "log/search/documenttext.h"
#include "log/search/findcontrol.h"
#include "log/engine/linechange.h"
#include "log/search/matchhighlight.h"
#include "widgets/findbar.h"

#include <QAction>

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
    _find = std::make_unique<FindControl>(*new DocumentText(txtEdtOutput->document()),
                                          [this] { return firstShownPosition(); });
    _matchHighlight = new MatchHighlight(txtEdtOutput, _find->search());
    connect(_find.get(), &FindControl::viewChanged, this, &MainWindow::showFind);
    connect(actionFind, &QAction::triggered, this, &MainWindow::onFind);
    connect(findBar, &FindBar::queryChanged, this, &MainWindow::onFindQueryChanged);
    connect(findBar, &FindBar::nextRequested, this, &MainWindow::onFindNext);
    connect(findBar, &FindBar::previousRequested, this, &MainWindow::onFindPrevious);
    connect(findBar, &FindBar::closeRequested, this, &MainWindow::onFindClosed);
    connect(txtEdtOutput->document(), &QTextDocument::contentsChange, this, &MainWindow::onLogChanged);
}

void MainWindow::onFind()
{
    if (terminalShown() && !_terminal.historyShown())
        showTerminalHistory(); // what a find searches: the lines that left the screen
    if (!findBar->isHidden()) {
        findBar->open();
        return;
    }
    findBar->open();
    onFindQueryChanged(); // the text kept from the last time is searched again
}

void MainWindow::onFindQueryChanged()
{
    _matchHighlight->setActive(true);
    _find->setQuery(findBar->text(), findBar->matchCase());
}

void MainWindow::onFindNext()
{
    _find->next();
}

void MainWindow::onFindPrevious()
{
    _find->previous();
}

void MainWindow::onFindClosed()
{
    findBar->hide();
    _find->close();
    _matchHighlight->setActive(false);
    if (terminalShown())
        showTerminalScreen();
    else
        txtEdtOutput->setFocus(Qt::OtherFocusReason); // where the match found last is selected
}

void MainWindow::onLogChanged(int position, int removed, int added)
{
    if (_find->textChanged(changeStart(txtEdtOutput->document(), position, removed, added), removed, added))
        _matchHighlight->refresh();
}

void MainWindow::showFind(const FindView &view)
{
    findBar->setCounter(view.counter, view.none);
    if (view.reveal)
        _matchHighlight->reveal();
    _matchHighlight->refresh();
}

int MainWindow::firstShownPosition() const
{
    return txtEdtOutput->cursorForPosition(QPoint(0, 0)).position();
}

bool MainWindow::findHoldsLogView() const
{
    return findBar && !findBar->isHidden() && _find->hasMatch();
}

const FindControl &MainWindow::findControl() const
{
    return *_find;
}
