// serial/lineshandlers.cpp — the Lines panel: DTR and RTS set from their toggles, the input lines
// watched while the port is open, and a break sent through the send writer, so that sends given during
// the break wait behind it and the window keeps answering.
#include "app/mainwindow.h"

#include "serial/modemwatch.h"
#include "transmit/sendwriter.h"
#include "widgets/balloontip.h"
#include "widgets/linespanel.h"

#include <QPushButton>

void MainWindow::setupLinesPanel()
{
    modemWatch = new ModemWatch(serialport, this);
    dockWidget_Lines->hide(); // shown from the menu; a stored layout that holds it shows it again
    connect(actionLines_Panel, &QAction::triggered, this, &MainWindow::onToggleLinesPnl);
    connect(dockWidget_Lines, &QDockWidget::visibilityChanged, this, &MainWindow::onVisibleLinesPnl);
    connect(linesPanel, &LinesPanel::dtrClicked, this, &MainWindow::onDtrClicked);
    connect(linesPanel, &LinesPanel::rtsClicked, this, &MainWindow::onRtsClicked);
    connect(linesPanel, &LinesPanel::breakClicked, this, &MainWindow::onBreak);
    connect(sendWriter, &SendWriter::breakDone, this, &MainWindow::onBreakDone);
    connect(modemWatch, &ModemWatch::changed, this, &MainWindow::onModemLines);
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
    linesPanel->showView(linesControl.view());
}

// A device without modem lines is no fault: the panel says so, and nothing else does.
void MainWindow::startModemLines()
{
    if (linesControl.opened())
        modemWatch->start();
    showLines();
}

void MainWindow::stopModemLines()
{
    modemWatch->join();
    linesControl.closed();
    showLines();
}

void MainWindow::onDtrClicked(bool on)
{
    linesControl.setDtr(on);
    showLines();
}

void MainWindow::onRtsClicked(bool on)
{
    linesControl.setRts(on);
    showLines();
}

void MainWindow::onModemLines(int lines)
{
    if (linesControl.linesRead(lines))
        showLines();
}

void MainWindow::onBreak()
{
    if (!serialport.isOpen())
        return;
    linesControl.breakStarted();
    showLines();
    sendWriter->sendBreak(linesPanel->breakMs());
}

void MainWindow::onBreakDone(const QString &error)
{
    linesControl.breakEnded();
    showLines();
    if (!error.isEmpty())
        BalloonTip::showBalloon(QStringLiteral("Break failed"), error,
                                linesPanel->btnBreak->mapToGlobal(QPoint(20, 20)));
}
