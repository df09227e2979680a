// persist/settings.cpp — Kolvane.xml: the controls' state written at close and read back at start.
#include "app/mainwindow.h"

#include "persist/configpath.h"
#include "persist/savefile.h"
#include "persist/settingsdoc.h"
#include "widgets/balloontip.h"
#include "widgets/combo.h"

#include <QActionGroup>
#include <QFile>
#include <QLocale>

namespace {

QString onOff(bool on)
{
    return on ? QStringLiteral("on") : QStringLiteral("off");
}

// The stored text, the key's default when its element is missing.
QString valueOr(const SettingsRead &read, const char *path, const char *fallback)
{
    const auto it = read.constFind(QLatin1String(path));
    return it == read.constEnd() ? QString::fromLatin1(fallback) : it.value();
}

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
    values.rtscts = onOff(chkRTSCTS->isChecked());
    values.xonxoff = onOff(chkXonXoff->isChecked());
    const QAction *view = _viewGroup->checkedAction();
    values.viewMode = view ? view->text() : QStringLiteral("HEX(UPPERCASE)");
    values.timestamp = onOff(_is_timestamp);
    values.sendAsHex = onOff(rdoHEX->isChecked());
    values.loopTime = QString::number(spnPeriod->value());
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
    if (tooLong && !_sendTextTooLong)
        BalloonTip::showBalloon(QStringLiteral("Send text too long"),
                                QStringLiteral("A send text over %1 characters is not saved: the send panel "
                                               "starts empty next time.")
                                    .arg(QLocale(QLocale::English).toString(SEND_TEXT_STORED_MAX)),
                                txtEdtInput->mapToGlobal(QPoint(20, 20)), 5000);
    _sendTextTooLong = tooLong;
}

void MainWindow::loadSettings()
{
    const QString path = get_config_path(QStringLiteral("Kolvane.xml"));
    if (!QFile::exists(path))
        return;
    SettingsRead read;
    try {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw Failure(file.errorString());
        // Refuse a huge file before reading it all.
        if (file.size() > SETTINGS_DOCUMENT_LIMIT)
            throw Failure(QStringLiteral("settings file too large (%1 bytes)").arg(file.size()));
        read = parseSettingsDocument(file.readAll());
    } catch (const Failure &e) {
        KOLVANE_DIAG(e.message());
        return;
    }

    const QString port = valueOr(read, "GUISettings/PortConfig/port", "");
    if (!port.isEmpty())
        cmbPort->setCurrentText(port);
    const QString baud = valueOr(read, "GUISettings/PortConfig/baudrate", "38400");
    if (!baud.isEmpty())
        cmbBaudRate->setCurrentText(baud);
    selectExact(cmbDataBits, valueOr(read, "GUISettings/PortConfig/databits", "8"));
    selectExact(cmbParity, valueOr(read, "GUISettings/PortConfig/parity", "None"));
    selectExact(cmbStopBits, valueOr(read, "GUISettings/PortConfig/stopbits", "1"));
    chkRTSCTS->setChecked(valueOr(read, "GUISettings/PortConfig/rtscts", "off") == QLatin1String("on"));
    chkXonXoff->setChecked(valueOr(read, "GUISettings/PortConfig/xonxoff", "off") == QLatin1String("on"));

    const QString view = valueOr(read, "GUISettings/ViewMode", "HEX(UPPERCASE)");
    if (view.contains(QLatin1String("Ascii"))) {
        actionAscii->setChecked(true);
        _viewMode = VIEWMODE_ASCII;
    } else if (view.contains(QLatin1String("lowercase"))) {
        actionHex_lowercase->setChecked(true);
        _viewMode = VIEWMODE_HEX_LOWERCASE;
    } else if (view.contains(QLatin1String("UPPERCASE"))) {
        actionHEX_UPPERCASE->setChecked(true);
        _viewMode = VIEWMODE_HEX_UPPERCASE;
    }

    setTimestampEnabled(valueOr(read, "GUISettings/Timestamp", "on") == QLatin1String("on"));

    const QString hex = valueOr(read, "GUISettings/SendAsHex", "off");
    if (hex == QLatin1String("on"))
        rdoHEX->setChecked(true);
    else if (hex == QLatin1String("off"))
        rdoASC->setChecked(true);

    bool ok = false;
    const qlonglong period = valueOr(read, "GUISettings/LoopTime", "1000").trimmed().toLongLong(&ok);
    if (ok) // a text that is no decimal integer leaves the period as it was
        spnPeriod->setValue(static_cast<int>(qBound<qlonglong>(spnPeriod->minimum(), period, spnPeriod->maximum())));

    txtEdtInput->setPlainText(valueOr(read, "Contents/Send/Value", ""));
}
