// serial/remotelink.cpp — a remote port's part in the window: the end of a connect that ran off this
// thread, what the server answered to the settings, and the line settings greyed out while a raw TCP
// stream is open, whose line the server alone sets.
#include "app/mainwindow.h"

#include "widgets/animationswitchbutton.h"
#include "widgets/balloontip.h"
#include "widgets/combo.h"

#include <QLabel>

namespace
{

const char RESTING_TIP[] = "restingTip";

void selectText(QComboBox *combo, const QString &text)
{
    const QSignalBlocker blocker(combo);
    const int index = combo->findText(text, Qt::MatchExactly);
    if (index >= 0)
        combo->setCurrentIndex(index);
    else if (combo->isEditable())
        combo->setCurrentText(text);
}

} // namespace

void MainWindow::onRemoteOpened()
{
    const bool reconnecting = _link.reconnect().isWaiting();
    if (!reconnecting)
        asbtnOpen->setWaiting(QString());
    showOpened();
    showServerAnswer(portAnchor());
    if (reconnecting)
        deviceReturned(_link.port().portName());
}

// While reconnecting, a failed try is no news: the next look tries again.
void MainWindow::onRemoteFailed(const QString &message, bool cancelled)
{
    if (_link.reconnect().isWaiting())
        return;
    asbtnOpen->setWaiting(QString());
    asbtnOpen->setChecked(false);
    cmbPort->setEnabled(true);
    if (cancelled)
        return;
    BalloonTip::showBalloon(QStringLiteral("Open port failed"), message, portAnchor());
    KOLVANE_DIAG(message);
}

// The bar shows what the port really has: a server may refuse a setting or answer another value.
void MainWindow::showServerAnswer(const QPoint &anchor)
{
    const QString answer = _link.port().takeServerAnswer();
    if (answer.isEmpty())
        return;
    const SerialPort &port = _link.port();
    selectText(cmbBaudRate, QString::number(port.baudRate()));
    selectText(cmbDataBits, QString::number(port.dataBits()));
    for (int i = 0; i < cmbParity->count(); ++i)
        if (cmbParity->itemText(i).startsWith(QLatin1Char(port.parity()))) {
            const QSignalBlocker blocker(cmbParity);
            cmbParity->setCurrentIndex(i);
        }
    selectText(cmbStopBits, QString::number(port.stopBits()));
    {
        const QSignalBlocker rts(chkRTSCTS);
        const QSignalBlocker xon(chkXonXoff);
        chkRTSCTS->setChecked(port.rtsCts());
        chkXonXoff->setChecked(port.xonXoff());
    }
    _link.lines().setRtsCts(port.rtsCts());
    if (_link.isOpen())
        showOpened(); // the title and the Lines panel too
    BalloonTip::showBalloon(QStringLiteral("Port settings"), answer, anchor);
}

// Each control keeps its own tip, the note added under it while it is greyed out; the bar says it too,
// after the controls.
void MainWindow::showPortKind()
{
    const bool bytesOnly = _link.isOpen() && _link.port().kind() == PortKind::RawTcp;
    const QString note = QStringLiteral("raw TCP carries only the bytes: the server sets the line");
    auto *label = frame_PortCfg->findChild<QLabel *>(QStringLiteral("lblLineNote"));
    if (!label && bytesOnly) {
        label = new QLabel(note, frame_PortCfg);
        label->setObjectName(QStringLiteral("lblLineNote"));
        horizontalLayout_4->insertWidget(horizontalLayout_4->indexOf(chkXonXoff) + 1, label);
    }
    if (label)
        label->setVisible(bytesOnly);
    for (QWidget *control : std::initializer_list<QWidget *>{cmbBaudRate, cmbDataBits, cmbParity, cmbStopBits,
                                                             chkRTSCTS, chkXonXoff}) {
        if (!control->property(RESTING_TIP).isValid())
            control->setProperty(RESTING_TIP, control->toolTip());
        const QString tip = control->property(RESTING_TIP).toString();
        control->setEnabled(!bytesOnly);
        control->setToolTip(bytesOnly ? tip + QLatin1Char('\n') + note : tip);
        control->setAccessibleDescription(bytesOnly ? note : QString());
    }
}
