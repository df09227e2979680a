// Opening and closing the port from the main window, live line settings, the receiver feeding the log,
// and the failures a user meets: through a pseudo-terminal.
#include "ptypair.h"
#include "windowfixture.h"

#include "widgets/animationswitchbutton.h"
#include "widgets/combo.h"

#include <QElapsedTimer>

class TestSerialLink : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { useTemporaryHome(); }
    void cleanup() { BalloonTip::hideBalloon(); }

    void openRefusals_data();
    void openRefusals();
    void openAndCloseSetTitleAndControls();
    void receivedBurstsBecomeLines();
    void deviceVanishingWhileOpen();
    void liveBaudRateRefusedPutsBackTheLastRate();
    void oneAndAHalfStopBitsNeedFiveDataBits();
    void portHeldByAnotherOpenerIsRefused();
    void closingWhileAReadWaitsIsPrompt();
    void switchOffWhenClosedDoesNothing();
};

void TestSerialLink::openRefusals_data()
{
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("baud");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty port") << ""
                                << "9600"
                                << "Invalid parameters"
                                << "Port is empty";
    QTest::newRow("empty baud rate") << "/dev/null-port"
                                     << ""
                                     << "Invalid parameters"
                                     << "Baudrate is empty";
    QTest::newRow("missing device") << "/dev/kolvane-no-such-port"
                                    << "9600"
                                    << "Open port failed"
                                    << "";
}

void TestSerialLink::openRefusals()
{
    QFETCH(QString, port);
    QFETCH(QString, baud);
    QFETCH(QString, title);
    QFETCH(QString, message);
    MainWindow w;
    w.cmbPort->setCurrentText(port);
    w.cmbBaudRate->blockSignals(true); // an empty baud rate is refused live; here it must reach the open
    w.cmbBaudRate->setCurrentText(baud);
    w.cmbBaudRate->blockSignals(false);
    w.asbtnOpen->setChecked(true);
    w.onOpen(true);
    QVERIFY(!w.serialport.isOpen());
    QVERIFY(!w.asbtnOpen->isChecked());
    QCOMPARE(w.windowTitle(), QStringLiteral("Kolvane"));
    QVERIFY(w.cmbPort->isEnabled());
    const QStringList balloon = balloonTexts();
    QCOMPARE(balloon.value(0), title);
    if (!message.isEmpty())
        QCOMPARE(balloon.value(1), message);
    else
        QVERIFY(balloon.value(1).contains(port));
}

void TestSerialLink::openAndCloseSetTitleAndControls()
{
    PtyPair pty;
    MainWindow w;
    w.cmbPort->setCurrentText(pty.slavePath());
    w.cmbBaudRate->setCurrentText(QStringLiteral("0115200"));
    w.chkRTSCTS->setChecked(true);
    w.chkXonXoff->setChecked(true);
    w.asbtnOpen->setChecked(true);
    w.onOpen(true);
    QVERIFY(w.serialport.isOpen());
    QCOMPARE(w.windowTitle(),
             QStringLiteral("Kolvane on %1 [115200, 8N1 RTS/CTS Xon/Xoff]").arg(pty.slavePath()));
    QVERIFY(!w.cmbPort->isEnabled());

    // A live change reconfigures the port but leaves the title alone.
    w.cmbBaudRate->setCurrentText(QStringLiteral("9600"));
    QCOMPARE(w.serialport.baudRate(), 9600);
    QVERIFY(w.windowTitle().contains(QLatin1String("[115200,")));

    w.onOpen(false);
    QVERIFY(!w.serialport.isOpen());
    QCOMPARE(w.windowTitle(), QStringLiteral("Kolvane"));
    QVERIFY(w.cmbPort->isEnabled());
    QVERIFY(!w.asbtnOpen->isChecked());
}

void TestSerialLink::receivedBurstsBecomeLines()
{
    PtyPair pty;
    MainWindow w;
    w.cmbPort->setCurrentText(pty.slavePath());
    w.onOpen(true);
    QVERIFY(w.serialport.isOpen());
    pty.write(QByteArray("Hello\0", 6));
    QTRY_COMPARE(w.logSink().receivedCount(), quint64(6));
    QCOMPARE(w.txtEdtOutput->toPlainText(), QStringLiteral("48 65 6C 6C 6F 00 \n"));
    QCOMPARE(w.lblRxTxCnt->text(), QStringLiteral("R:6 T:0"));

    w.setTimestampEnabled(true);
    QTest::qWait(50); // the receiver takes the flag at its next pass
    pty.write(QByteArray("\x01\x02", 2));
    QTRY_COMPARE(w.logSink().receivedCount(), quint64(8));
    const QStringList lines = w.txtEdtOutput->toPlainText().split(QLatin1Char('\n'));
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\.\\d{3}:01 02 $"))
                 .match(lines.value(1))
                 .hasMatch(),
             qPrintable(lines.value(1)));
    w.closePort();
}

void TestSerialLink::deviceVanishingWhileOpen()
{
    auto pty = std::make_unique<PtyPair>();
    MainWindow w;
    w.cmbPort->setCurrentText(pty->slavePath());
    w.onOpen(true);
    w.asbtnOpen->setChecked(true);
    QVERIFY(w.serialport.isOpen());
    pty->write(QByteArray(100, 'x'));
    QTRY_COMPARE(w.logSink().receivedCount(), quint64(100));
    pty->closeMaster();
    QTRY_VERIFY(!w.serialport.isOpen());
    QVERIFY(!w.asbtnOpen->isChecked());
    QVERIFY(w.cmbPort->isEnabled());
    QCOMPARE(w.windowTitle(), QStringLiteral("Kolvane"));
    QCOMPARE(balloonTexts().value(0), QStringLiteral("Read Failed"));
    QCOMPARE(w.logSink().receivedCount(), quint64(100));
}

void TestSerialLink::liveBaudRateRefusedPutsBackTheLastRate()
{
    MainWindow w;
    w.cmbBaudRate->setCurrentText(QStringLiteral("19200"));
    QCOMPARE(w.serialport.baudRate(), 19200);
    for (const char *typed : {"12a", "", "0"}) {
        w.cmbBaudRate->setCurrentText(QString::fromLatin1(typed));
        QCOMPARE(w.cmbBaudRate->currentText(), QStringLiteral("19200"));
        QCOMPARE(w.serialport.baudRate(), 19200);
        QCOMPARE(balloonTexts().value(0), QStringLiteral("Invalid Parameter"));
        BalloonTip::hideBalloon();
    }
}

// Refused with its reason at the choice, kept through an open, and given up for 1 when the data bits
// leave 5 on the open port.
void TestSerialLink::oneAndAHalfStopBitsNeedFiveDataBits()
{
    const QStringList refused = {QStringLiteral("Invalid Parameter"),
                                 QStringLiteral("1.5 stop bits need 5 data bits")};
    const auto lineStopBit = [](int fd) {
        termios tio;
        return tcgetattr(fd, &tio) == 0 && (tio.c_cflag & CSTOPB);
    };
    PtyPair pty;
    MainWindow w;
    w.cmbStopBits->setCurrentText(QStringLiteral("2"));
    w.cmbStopBits->setCurrentText(QStringLiteral("1.5")); // with 8 data bits
    QCOMPARE(balloonTexts(), refused);
    QCOMPARE(w.cmbStopBits->currentText(), QStringLiteral("1"));
    QCOMPARE(w.serialport.stopBits(), 1.0);
    BalloonTip::hideBalloon();

    w.cmbDataBits->setCurrentText(QStringLiteral("5"));
    w.cmbStopBits->setCurrentText(QStringLiteral("1.5"));
    QVERIFY(balloonTexts().isEmpty());
    w.cmbPort->setCurrentText(pty.slavePath());
    w.onOpen(true);
    QVERIFY(w.serialport.isOpen());
    QVERIFY2(w.windowTitle().endsWith(QLatin1String(", 5N1.5]")), qPrintable(w.windowTitle()));
    QVERIFY(lineStopBit(pty.slaveFd()));

    w.cmbDataBits->setCurrentText(QStringLiteral("8"));
    QCOMPARE(balloonTexts(), refused);
    QCOMPARE(w.cmbStopBits->currentText(), QStringLiteral("1"));
    QCOMPARE(w.serialport.dataBits(), 8);
    QCOMPARE(w.serialport.stopBits(), 1.0);
    QVERIFY(!lineStopBit(pty.slaveFd()));
    w.closePort();
}

void TestSerialLink::portHeldByAnotherOpenerIsRefused()
{
    PtyPair pty;
    SerialPort other;
    other.setPortName(pty.slavePath());
    other.open();
    MainWindow w;
    w.cmbPort->setCurrentText(pty.slavePath());
    w.onOpen(true);
    QVERIFY(!w.serialport.isOpen());
    QCOMPARE(balloonTexts().value(0), QStringLiteral("Open port failed"));
}

void TestSerialLink::closingWhileAReadWaitsIsPrompt()
{
    PtyPair pty;
    MainWindow w;
    w.cmbPort->setCurrentText(pty.slavePath());
    w.onOpen(true);
    QTest::qWait(100); // the receiver now waits in its half-second read
    QElapsedTimer timer;
    timer.start();
    w.closePort();
    QVERIFY2(timer.elapsed() < 200, qPrintable(QString::number(timer.elapsed())));
    QVERIFY(!w.serialport.isOpen());
}

void TestSerialLink::switchOffWhenClosedDoesNothing()
{
    MainWindow w;
    w.onOpen(false);
    w.closePort();
    QCOMPARE(w.windowTitle(), QStringLiteral("Kolvane"));
    QVERIFY(balloonTexts().isEmpty());
}

QTEST_MAIN(TestSerialLink)
#include "tst_seriallink.moc"
