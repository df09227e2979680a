// transmit/sendpanel.cpp — the send panel: one send, loop mode, the line ending of text sends, and
// "Enter sends".
#include "app/mainwindow.h"
#include "app/theme.h"

#include "transmit/loopsendthread.h"
#include "transmit/sendqueue.h"
#include "widgets/balloontip.h"

namespace
{

// The send button's own sheet: its colours in one state, the font it names on every system.
QString sendButtonLook(const char *background, const char *hover, const char *pressed)
{
    return QStringLiteral("QToolButton,QPushButton{background-color:%1;border:none;color:%5;font-size:9pt;"
                          "font-family:\"%4\";}"
                          "QToolButton:hover,QPushButton:hover{background-color:%2;}"
                          "QToolButton:pressed,QPushButton:pressed{background-color:%3;}")
        .arg(QLatin1String(background), QLatin1String(hover), QLatin1String(pressed),
             themeFamily(QStringLiteral("Microsoft YaHei UI")), QLatin1String(ThemeColor::BUTTON_TEXT));
}

} // namespace

// True once the text was handed over without a Failure; with a send ahead of it or a slow port,
// the queue may still hold bytes when this returns.
bool MainWindow::send()
{
    if (!_link.isOpen())
        return false;
    const QString text = txtEdtInput->toPlainText();
    // Set before the transmit, because the queue stamps each send with the origin it has at that
    // moment.
    _sendQueue->setOrigin(btnSend);
    try {
        if (rdoHEX->isChecked())
            transmitHex(text);
        else
            transmitAsc(_sendPane.sentText(text));
    } catch (const Failure &e) {
        if (_sendPane.loopSending())
            stopLoopSend(); // one failure, one balloon: stop before showing it
        showSendFailed(e.message());
        return false;
    }
    return true;
}

void MainWindow::initLineEnding()
{
    // The enum value is kept as the item's data, so reading and setting the choice do not depend
    // on the order of the entries.
    for (const LineEnding ending : {LineEnding::None, LineEnding::CR, LineEnding::LF, LineEnding::CRLF})
        cmbLineEnding->addItem(ending == LineEnding::None ? QStringLiteral("None") : lineEndingName(ending),
                               int(ending));
}

void MainWindow::onLineEndingChanged(int index)
{
    _sendPane.setLineEnding(static_cast<LineEnding>(cmbLineEnding->itemData(index).toInt()));
}

void MainWindow::setLineEnding(LineEnding ending)
{
    cmbLineEnding->setCurrentIndex(cmbLineEnding->findData(int(ending)));
}

void MainWindow::onEnterSendsChanged(bool on)
{
    _sendPane.setEnterSends(on);
    txtEdtInput->setAccessibleDescription(_sendPane.keys());
}

void MainWindow::showSendFailed(const QString &message)
{
    BalloonTip::showBalloon(QStringLiteral("Send Failed"), message, txtEdtInput->mapToGlobal(QPoint(20, 20)));
}

void MainWindow::onSend()
{
    if (!_link.isOpen())
        return;
    switch (_sendPane.press()) {
    case SendPane::Press::SendOnce:
        if (send())
            rememberSent();
        break;
    case SendPane::Press::StartLoop:
        startLoopSend();
        // Remembered once here; the sends that onPeriodTrigger makes are not added to the history.
        rememberSent();
        break;
    case SendPane::Press::StopLoop:
        stopLoopSend();
        break;
    }
}

// Enter as a console's: the text goes, then the pane is empty for the next line. A text refused stays
// to be mended.
void MainWindow::onSendLine()
{
    if (!_link.isOpen() || !send())
        return;
    // Before the pane is emptied, as rememberSent reads the text from it.
    rememberSent();
    showRecalled(QString());
}

void MainWindow::onLoopChanged()
{
    // Stopped first, for setLoopMode asserts that no loop runs when the mode goes off, and
    // stopLoopSend writes Start on the button, which the text set below must replace with Send.
    if (_sendPane.loopSending())
        stopLoopSend();
    const bool loop = !_sendPane.loopMode();
    _sendPane.setLoopMode(loop);
    btnLoop->setStyleSheet(
        toggleLook(loop ? QLatin1String(ThemeColor::ACTIVE) : QStringLiteral("transparent"),
                   QLatin1String(ThemeColor::HOVER)));
    btnSend->setText(loop ? QStringLiteral("Start") : QStringLiteral("Send"));
    spnPeriod->setEnabled(loop);
}

void MainWindow::startLoopSend()
{
    // Divided by a double to keep the fraction: a period of 250 is passed as 0.25, where
    // whole-number division would give 0.
    loopSendThread->start(spnPeriod->value() / 1000.0);
    btnSend->setStyleSheet(
        sendButtonLook(ThemeColor::ACTIVE, ThemeColor::ACTIVE_HOVER, ThemeColor::ACTIVE_PRESSED));
    btnSend->setText(QStringLiteral("Stop"));
    _sendPane.setLoopSending(true);
}

void MainWindow::stopLoopSend()
{
    loopSendThread->join();
    btnSend->setStyleSheet(sendButtonLook(ThemeColor::BUTTON, ThemeColor::HOVER, ThemeColor::TOGGLE_ON));
    btnSend->setText(QStringLiteral("Start"));
    // From here a trigger still queued sends nothing. Sends already in _sendQueue are not
    // cancelled here and go on to their end.
    _sendPane.setLoopSending(false);
}

void MainWindow::onPeriodTrigger()
{
    // idle() is false for waiting sends too, so a file send under way also makes the loop skip its
    // turns.
    if (_sendPane.sendsOnTrigger(!_sendQueue->idle()))
        send();
}
