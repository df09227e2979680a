// serial/reconnect.cpp — "Reconnect automatically": after a read failure has closed the port, the same
// device is watched for (serial/reconnectwatch.h) and opened again, with the settings of the bar, as
// soon as it is back.
#include "app/mainwindow.h"

#include "widgets/animationswitchbutton.h"
#include "widgets/balloontip.h"
#include "widgets/combo.h"

void MainWindow::onReconnectChanged(bool on)
{
    if (_link.reconnect().setEnabled(on))
        asbtnOpen->setWaiting(QString());
}

// Runs after the read failure has been handled as it always is, so the close, its balloon, the title
// and the counters are the same with reconnecting on or off.
void MainWindow::watchForReturn()
{
    const QString path = _link.reconnect().openedPath();
    switch (_link.reconnect().portLost()) {
    case ReconnectWatch::Loss::Ignored:
        break;
    case ReconnectWatch::Loss::CannotReturn:
        appendOutput(timestamp(),
                     QStringLiteral("Port %1 disconnected: a pseudo-terminal reconnects only when opened "
                                    "through a symlink")
                         .arg(path));
        break;
    case ReconnectWatch::Loss::Waiting:
        appendOutput(timestamp(), QStringLiteral("Port %1 disconnected: waiting for it to return").arg(path));
        asbtnOpen->setWaiting(QStringLiteral("Waiting for %1…").arg(path));
        break;
    }
}

void MainWindow::onDeviceBack(const QString &path)
{
    if (_link.isConnecting())
        return; // a remote port's try is still under way
    try {
        openDevice(path, cmbBaudRate->currentText());
    } catch (const Failure &e) {
        // Busy or not permitted: tried again at the next look while the device stays, told once.
        if (_link.reconnect().refused())
            BalloonTip::showBalloon(
                QStringLiteral("Open port failed"),
                e.message() + QStringLiteral("\n\nTrying again while the device is present."), portAnchor());
        return;
    }
    if (!_link.isOpen())
        return; // a remote port connects; onRemoteOpened() goes on from here
    deviceReturned(path);
}

void MainWindow::deviceReturned(const QString &path)
{
    const QString lost = _link.reconnect().lostPath();
    stopWaitingForDevice();
    asbtnOpen->setChecked(true);
    if (cmbPort->currentText() != path)
        cmbPort->setCurrentText(path); // back under another name: the selector shows what is open
    appendOutput(timestamp(), path == lost ? QStringLiteral("Port %1 reconnected").arg(lost)
                                           : QStringLiteral("Port %1 reconnected as %2").arg(lost, path));
}

// True when there was a wait to end.
bool MainWindow::stopWaitingForDevice()
{
    if (!_link.reconnect().stop())
        return false;
    _link.cancelConnect();
    asbtnOpen->setWaiting(QString());
    return true;
}
