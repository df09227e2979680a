// persist/settings.cpp — Kolvane.xml: the controls' state written at close and read back at start.
#include "app/mainwindow.h"

#include "persist/configpath.h"
#include "persist/savefile.h"
#include "persist/settingsdoc.h"
#include "persist/settingsfile.h"
#include "widgets/balloontip.h"
#include "widgets/combo.h"
#include "widgets/linespanel.h"

#include <QActionGroup>
#include <QFile>
#include <QLocale>

namespace
{

void selectExact(QComboBox *combo, const QString &text)
{
    const int index = combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0)
        combo->setCurrentIndex(index);
}

} // namespace

void MainWindow::saveSettings()
{
    SettingsValues values;
    values.port = cmbPort->currentText();
    values.baudrate = cmbBaudRate->currentText();
    values.databits = cmbDataBits->currentText();
    values.parity = cmbParity->currentText();
    values.stopbits = cmbStopBits->currentText();
    values.rtscts = chkRTSCTS->isChecked();
    values.xonxoff = chkXonXoff->isChecked();
    values.dtr = _link.lines().dtr();
    values.rts = _link.lines().rts();
    values.breakMs = linesPanel->breakMs();
    values.remotePorts = _link.remotePorts().stored();
    values.viewMode = checkedViewMode();
    values.timestamp = _logSink.timestamps();
    values.sendAsHex = rdoHEX->isChecked();
    values.loopTime = spnPeriod->value();
    values.lineEnding = _sendPane.lineEnding();
    values.enterSends = _sendPane.enterSends();
    values.reconnect = _link.reconnect().isEnabled();
    values.logFile = _logSink.file() ? _logSink.file()->path() : QString();
    values.logFileFormat = _logSink.fileFormat();
    values.terminalLocalEcho = _terminal.localEcho();
    values.terminalBackspace = _terminal.backspaceCtrlH() ? BackspaceCode::Bs : BackspaceCode::Del;
    values.framing = _logSink.framing();
    values.timestampFormat = _logSink.timestampFormat();
    values.plot = _plot.options();
    values.zmodemAutoReceive = actionReceive_ZMODEM_at_once->isChecked();
    values.value = txtEdtInput->toPlainText();
    // The user was told when the text grew past the limit. The panel then starts empty: an older text
    // brought back could be sent by mistake, and a cut one would be a different command.
    if (values.value.size() > SEND_TEXT_STORED_MAX) {
        KOLVANE_DIAG(
            QStringLiteral("Kolvane.xml: send text of %1 characters left out").arg(values.value.size()));
        values.value.clear();
    }

    const QByteArray document = buildSettingsDocument(values);
    QString error;
    if (!saveFileAtomically(get_config_path(QStringLiteral("Kolvane.xml")), document, &error))
        KOLVANE_DIAG(QStringLiteral("Kolvane.xml: %1").arg(error));
}

// Saving happens at close, too late for a balloon to be read, so the user is told as the text grows
// past what the file keeps. characterCount() costs nothing on a long text, unlike toPlainText(); it
// counts the closing paragraph separator too.
void MainWindow::onSendTextChanged()
{
    const bool tooLong = txtEdtInput->document()->characterCount() - 1 > SEND_TEXT_STORED_MAX;
    if (_sendPane.setTextPastStoredMax(tooLong))
        BalloonTip::showBalloon(QStringLiteral("Send text too long"),
                                QStringLiteral("A send text over %1 characters is not saved: the send panel "
                                               "starts empty next time.")
                                    .arg(QLocale(QLocale::English).toString(SEND_TEXT_STORED_MAX)),
                                txtEdtInput->mapToGlobal(QPoint(20, 20)));
}

void MainWindow::loadSettings()
{
    const QString path = get_config_path(QStringLiteral("Kolvane.xml"));
    if (!QFile::exists(path))
        return;
    SettingsValues values;
    try {
        values = parseSettingsDocument(readSettingsFile(path, SETTINGS_DOCUMENT_LIMIT));
    } catch (const Failure &e) {
        KOLVANE_DIAG(QStringLiteral("Kolvane.xml: %1").arg(e.message()));
        return;
    }

    // In this order. Setting a control runs its change handler, as if the user had made the change.
    // The remote ports come first: the port list offers them, so the selector finds a remote port.
    _link.remotePorts().restore(values.remotePorts);
    if (!values.port.isEmpty())
        cmbPort->setCurrentText(values.port);
    if (!values.baudrate.isEmpty())
        cmbBaudRate->setCurrentText(values.baudrate);
    selectExact(cmbDataBits, values.databits);
    selectExact(cmbParity, values.parity);
    selectExact(cmbStopBits, values.stopbits);
    chkRTSCTS->setChecked(values.rtscts);
    chkXonXoff->setChecked(values.xonxoff);
    if (values.dtr)
        _link.lines().setDtr(*values.dtr);
    if (values.rts)
        _link.lines().setRts(*values.rts);
    if (values.breakMs) // the panel holds it to its bounds
        linesPanel->setBreakMs(*values.breakMs);
    showLines();
    if (values.viewMode)
        setViewMode(*values.viewMode);
    setTimestampEnabled(values.timestamp);
    if (values.sendAsHex)
        (*values.sendAsHex ? rdoHEX : rdoASC)->setChecked(true);
    if (values.loopTime) // the spin box narrows it to its range
        spnPeriod->setValue(*values.loopTime);
    if (values.lineEnding)
        setLineEnding(*values.lineEnding);
    actionEnter_sends->setChecked(values.enterSends);
    actionReconnect->setChecked(values.reconnect);
    actionLocal_echo->setChecked(values.terminalLocalEcho);
    actionBackspace_sends_H->setChecked(values.terminalBackspace == BackspaceCode::Bs);
    setFraming(values.framing);
    setTimestampFormat(values.timestampFormat);
    setPlotOptions(values.plot);
    actionReceive_ZMODEM_at_once->setChecked(values.zmodemAutoReceive);
    txtEdtInput->setPlainText(values.value);
    setLogFileFormat(values.logFileFormat);
    if (!values.logFile.isEmpty()) // resumes, appending
        startLogFile(values.logFile);
}
