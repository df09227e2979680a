// serial/seriallink.cpp — the port's line settings from the configuration bar, applied live, and
// opening and closing the port with the switch; the sequences themselves are the link's
// (serial/linkcontrol.h).
#include "app/mainwindow.h"

#include "serial/core/lineconfig.h"
#include "transmit/loopsendthread.h"
#include "widgets/animationswitchbutton.h"
#include "widgets/balloontip.h"
#include "widgets/combo.h"

namespace
{

// A live change the port refused. The refusal's own message is the only place that says why.
void showInvalidParameter(const QPoint &anchor, const QString &message)
{
    BalloonTip::showBalloon(QStringLiteral("Invalid Parameter"), message, anchor);
}

QString openTitle(const SerialPort &port)
{
    if (port.kind() == PortKind::RawTcp) // the line is the server's to set
        return QStringLiteral("Kolvane on %1 [raw TCP]").arg(port.portName());
    return QStringLiteral("%1 on %2 [%3, %4%5%6%7%8]")
        .arg(QStringLiteral("Kolvane"), port.portName(), QString::number(port.baudRate()),
             QString::number(port.dataBits()), QString(QLatin1Char(port.parity())),
             QString::number(port.stopBits()), port.rtsCts() ? QStringLiteral(" RTS/CTS") : QString(),
             port.xonXoff() ? QStringLiteral(" Xon/Xoff") : QString());
}

} // namespace

QPoint MainWindow::portAnchor() const
{
    return mapToGlobal(cmbPort->pos() + QPoint(20, 20));
}

QPoint MainWindow::portCfgAnchor(const QWidget *combo) const
{
    return mapToGlobal(combo->pos() + QPoint(20, 54));
}

QString MainWindow::getPort() const
{
    return cmbPort->currentText();
}

int MainWindow::getDataBits() const
{
    return cmbDataBits->currentText().toInt();
}

char MainWindow::getParity() const
{
    const QString text = cmbParity->currentText();
    return text.isEmpty() ? 'N' : text.at(0).toLatin1();
}

double MainWindow::getStopBits() const
{
    return cmbStopBits->currentText().toDouble();
}

void MainWindow::onOpen(bool state)
{
    if (_link.isConnecting()) { // a click while connecting gives the connect up
        _link.cancelConnect();
        return;
    }
    if (stopWaitingForDevice()) { // a click while waiting for a lost device ends the wait, port closed
        asbtnOpen->setChecked(false);
        return;
    }
    if (state && !_link.isOpen())
        openPort();
    else if (!state && _link.isOpen())
        closePort();
}

void MainWindow::openPort()
{
    if (_link.isOpen())
        return;
    const QString port = getPort();
    if (port.isEmpty()) {
        BalloonTip::showBalloon(QStringLiteral("Invalid parameters"), QStringLiteral("Port is empty"),
                                portAnchor());
        asbtnOpen->setChecked(false);
        return;
    }
    const QString baud = cmbBaudRate->currentText();
    if (baud.isEmpty()) {
        BalloonTip::showBalloon(QStringLiteral("Invalid parameters"), QStringLiteral("Baudrate is empty"),
                                portAnchor());
        asbtnOpen->setChecked(false);
        return;
    }
    try {
        openDevice(port, baud);
    } catch (const Failure &e) {
        // A refusal for lack of permission carries its own hint, on a line under the system's text.
        BalloonTip::showBalloon(QStringLiteral("Open port failed"), e.message(), portAnchor());
        asbtnOpen->setChecked(false);
        KOLVANE_DIAG(e.message());
    }
}

// The switch and the reconnect both open through here; throws when the port or the device refuses.
// A remote port connects off this thread: the switch says so meanwhile, and onRemoteOpened() or
// onRemoteFailed() ends it.
void MainWindow::openDevice(const QString &port, const QString &baud)
{
    const LinkSettings settings{port,
                                baud,
                                getDataBits(),
                                getStopBits(),
                                getParity(),
                                chkRTSCTS->isChecked(),
                                chkXonXoff->isChecked()};
    if (portKindOf(port) != PortKind::Local) {
        _link.openRemote(settings);
        cmbPort->setEnabled(false);
        if (!_link.reconnect().isWaiting())
            asbtnOpen->setWaiting(QStringLiteral("Connecting to %1…").arg(port));
        return;
    }
    _link.open(settings);
    showOpened();
}

void MainWindow::showOpened()
{
    showLines();
    showPortKind();
    setWindowTitle(openTitle(_link.port()));
    cmbPort->setEnabled(false);
}

void MainWindow::closePort()
{
    _link.cancelConnect();
    if (!_link.isOpen())
        return;
    if (_sendPane.loopSending())
        stopLoopSend();
    endTransferWithLink();
    cancelSends(); // the writer lets go of the port before it closes
    _link.close();
    showLines();
    showPortKind();
    setWindowTitle(QStringLiteral("Kolvane"));
    cmbPort->setEnabled(true);
    asbtnOpen->setChecked(false);
}

void MainWindow::onBaudRateChanged(const QString &)
{
    const int previous = _link.port().baudRate();
    try {
        _link.port().setBaudRate(cmbBaudRate->currentText());
    } catch (const Failure &e) {
        showInvalidParameter(portCfgAnchor(cmbBaudRate), e.message());
        cmbBaudRate->setCurrentText(QString::number(previous));
    }
    showServerAnswer(portCfgAnchor(cmbBaudRate));
}

// Any refusal, an unsupported value or one the open device would not take, falls back to 1 stop bit,
// which this handler then applies.
void MainWindow::onStopBitsChanged(const QString &)
{
    try {
        _link.port().setStopBits(getStopBits());
    } catch (const Failure &e) {
        showInvalidParameter(portCfgAnchor(cmbStopBits), e.message());
        cmbStopBits->setCurrentText(QStringLiteral("1"));
    }
    showServerAnswer(portCfgAnchor(cmbStopBits));
}

// Data bits, parity and flow control come from fixed lists; a refusal by the device escapes to the
// error log rather than being shown. The data bits just chosen win over 1.5 stop bits chosen before:
// those fall back to 1 first, as a refused stop-bits choice does, and the balloon says why.
void MainWindow::onDataBitsChanged(const QString &)
{
    const int bits = getDataBits();
    const QString problem = QString::fromStdString(serialcore::stopBitsProblem(bits, getStopBits()));
    if (!problem.isEmpty()) {
        showInvalidParameter(portCfgAnchor(cmbStopBits), problem);
        cmbStopBits->setCurrentText(QStringLiteral("1"));
    }
    _link.port().setDataBits(bits);
    showServerAnswer(portCfgAnchor(cmbDataBits));
}

void MainWindow::onParityChanged(const QString &)
{
    _link.port().setParity(getParity());
    showServerAnswer(portCfgAnchor(cmbParity));
}

void MainWindow::onRTSCTSChanged(int)
{
    _link.setRtsCts(chkRTSCTS->isChecked());
    showLines();
    showServerAnswer(portCfgAnchor(chkRTSCTS));
}

void MainWindow::onXonXoffChanged(int)
{
    _link.port().setXonXoff(chkXonXoff->isChecked());
    showServerAnswer(portCfgAnchor(chkXonXoff));
}

void MainWindow::onReaderExcept(const QString &message)
{
    const bool lost = _link.isOpen(); // not when the user closed the port before this arrived
    closePort();
    BalloonTip::showBalloon(QStringLiteral("Read Failed"), message, portAnchor());
    if (lost)
        watchForReturn();
}
