// serial/lineshandlers.cpp — the Lines panel: DTR and RTS set from their toggles, the input lines as
// the link watches them while the port is open (serial/linkcontrol.h), and a break sent through the send
// writer, so that sends given during the break wait behind it and the window keeps answering.
#include "app/mainwindow.h"

#include "transmit/sendwriter.h"
#include "widgets/balloontip.h"
#include "widgets/linespanel.h"

#include <QPushButton>

void MainWindow::setupLinesPanel()
{
    dockWidget_Lines->hide(); // shown from the menu; a stored layout that holds it shows it again
    connect(actionLines_Panel, &QAction::triggered, this, &MainWindow::onToggleLinesPnl);
    connect(dockWidget_Lines, &QDockWidget::visibilityChanged, this, &MainWindow::onVisibleLinesPnl);
    connect(linesPanel, &LinesPanel::dtrClicked, this, &MainWindow::onDtrClicked);
    connect(linesPanel, &LinesPanel::rtsClicked, this, &MainWindow::onRtsClicked);
    connect(linesPanel, &LinesPanel::breakClicked, this, &MainWindow::onBreak);
    connect(sendWriter, &SendWriter::breakDone, this, &MainWindow::onBreakDone);
    connect(&_link, &LinkControl::linesChanged, this, &MainWindow::showLines);
    showLines();
}

void MainWindow::onToggleLinesPnl()
{
    dockWidget_Lines->setVisible(actionLines_Panel->isChecked());
}

void MainWindow::onVisibleLinesPnl(bool visible)
{
    actionLines_Panel->setChecked(visible);
}

void MainWindow::showLines()
{
    linesPanel->showView(_link.lines().view());
}

void MainWindow::onDtrClicked(bool on)
{
    _link.lines().setDtr(on);
    showLines();
}

void MainWindow::onRtsClicked(bool on)
{
    _link.lines().setRts(on);
    showLines();
}

void MainWindow::onBreak()
{
    if (!_link.isOpen())
        return;
    _link.lines().breakStarted();
    showLines();
    sendWriter->sendBreak(linesPanel->breakMs());
}

void MainWindow::onBreakDone(const QString &error)
{
    _link.lines().breakEnded();
    showLines();
    if (!error.isEmpty())
        BalloonTip::showBalloon(QStringLiteral("Break failed"), error,
                                linesPanel->btnBreak->mapToGlobal(QPoint(20, 20)));
}
