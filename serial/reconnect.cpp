// serial/reconnect.cpp — "Reconnect automatically": after a read failure has closed the port, the same
// device is watched for and opened again, with the settings of the bar, as soon as it is back.
#include "app/mainwindow.h"

#include "widgets/animationswitchbutton.h"
#include "widgets/balloontip.h"
#include "widgets/combo.h"

#include <chrono>

namespace
{

// A few looks a second find a returned device well within a second, and an idle wait costs next to
// nothing: each look is a stat or two.
const int LOOK_INTERVAL_MS = 250;

qint64 steadyMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

void MainWindow::onReconnectChanged(bool on)
{
    _is_reconnect = on;
    if (!on)
        stopWaitingForDevice();
}

// Runs after the read failure has been handled as it always is, so the close, its balloon, the title
// and the counters are the same with reconnecting on or off.
void MainWindow::watchForReturn()
{
    if (!_is_reconnect || _openedDevice.path.isEmpty())
        return;
    const QString path = _openedDevice.path;
    if (!_openedDevice.canReturn()) {
        appendOutput(timestamp(),
                     QStringLiteral("Port %1 disconnected: a pseudo-terminal reconnects only when opened "
                                    "through a symlink")
                         .arg(path));
        return;
    }
    _deviceWatch.emplace(_openedDevice, _byIdDir);
    appendOutput(timestamp(), QStringLiteral("Port %1 disconnected: waiting for it to return").arg(path));
    asbtnOpen->setWaiting(QStringLiteral("Waiting for %1…").arg(path));
    _reconnectTimer.start(LOOK_INTERVAL_MS);
}

void MainWindow::onReconnectLook()
{
    if (!_deviceWatch || serialport.isOpen())
        return;
    const QString path = _deviceWatch->look();
    if (path.isEmpty())
        return;
    try {
        openDevice(path, cmbBaudRate->currentText());
    } catch (const Failure &e) {
        // Busy or not permitted: tried again at the next look while the device stays, told once.
        if (_deviceWatch->refused(steadyMs()))
            BalloonTip::showBalloon(
                QStringLiteral("Open port failed"),
                e.message() + QStringLiteral("\n\nTrying again while the device is present."), portAnchor());
        return;
    }
    const QString lost = _deviceWatch->lost().path;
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
    if (!_deviceWatch)
        return false;
    _deviceWatch.reset();
    _reconnectTimer.stop();
    asbtnOpen->setWaiting(QString());
    return true;
}
