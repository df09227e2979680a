// Opening and closing the port from the main window, live line settings, the receiver feeding the log,
// and the failures a user meets: through a pseudo-terminal.
#include "ptypair.h"
#include "windowfixture.h"

#include "widgets/animationswitchbutton.h"
#include "widgets/combo.h"

#include <QElapsedTimer>

// Drives a MainWindow's port controls against a pseudo-terminal and checks what the user would
// see: the open state, the title, the enabled controls, the log and the balloon. The tests find
// child widgets by object name with part<>(), set them, call onOpen() directly and read the
// outcome back through link(), logSink() and balloonTexts(). The temporary home is set up once
// before the first test. cleanup() hides the balloon after each test, because balloonTexts() is
// not tied to a window and would otherwise show the next test a balloon left by the last one.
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
    // The empty message tells openRefusals() to look for the port's name in the balloon instead of
    // a fixed text, so the wording of the failure stays open.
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
    part<Combo>(w, "cmbPort")->setCurrentText(port);
    part<QComboBox>(w, "cmbBaudRate")
        ->blockSignals(true); // an empty baud rate is refused live; here it must reach the open
    part<QComboBox>(w, "cmbBaudRate")->setCurrentText(baud);
    part<QComboBox>(w, "cmbBaudRate")->blockSignals(false);
    // The switch is put on first, as a user's click would leave it, so that the check below shows
    // the refusal turning it off again.
    part<AnimationSwitchButton>(w, "asbtnOpen")->setChecked(true);
    w.onOpen(true);
    QVERIFY(!w.link().isOpen());
    QVERIFY(!part<AnimationSwitchButton>(w, "asbtnOpen")->isChecked());
    QCOMPARE(w.windowTitle(), QStringLiteral("Kolvane"));
    QVERIFY(part<Combo>(w, "cmbPort")->isEnabled());
    const QStringList balloon = balloonTexts();
    QCOMPARE(balloon.value(0), title);
    if (!message.isEmpty())
        QCOMPARE(balloon.value(1), message);
    else
        QVERIFY(balloon.value(1).contains(port));
}

void TestSerialLink::openAndCloseSetTitleAndControls()
{
    // Declared before the window and so destroyed after it: the terminal outlives the window that
    // has it open.
    PtyPair pty;
    MainWindow w;
    part<Combo>(w, "cmbPort")->setCurrentText(pty.slavePath());
    // The leading zero shows that the typed text is read as a number: 0115200 must come out as
    // 115200 in the title.
    part<QComboBox>(w, "cmbBaudRate")->setCurrentText(QStringLiteral("0115200"));
    part<QCheckBox>(w, "chkRTSCTS")->setChecked(true);
    part<QCheckBox>(w, "chkXonXoff")->setChecked(true);
    part<AnimationSwitchButton>(w, "asbtnOpen")->setChecked(true);
    w.onOpen(true);
    QVERIFY(w.link().isOpen());
    // The 8N1 part comes from the window's own defaults for data bits, parity and stop bits, which
    // this test does not set.
    QCOMPARE(w.windowTitle(),
             QStringLiteral("Kolvane on %1 [115200, 8N1 RTS/CTS Xon/Xoff]").arg(pty.slavePath()));
    QVERIFY(!part<Combo>(w, "cmbPort")->isEnabled());

    // A live change reconfigures the port but leaves the title alone.
    part<QComboBox>(w, "cmbBaudRate")->setCurrentText(QStringLiteral("9600"));
    QCOMPARE(w.link().port().baudRate(), 9600);
    QVERIFY(w.windowTitle().contains(QLatin1String("[115200,")));

    w.onOpen(false);
    QVERIFY(!w.link().isOpen());
    QCOMPARE(w.windowTitle(), QStringLiteral("Kolvane"));
    QVERIFY(part<Combo>(w, "cmbPort")->isEnabled());
    QVERIFY(!part<AnimationSwitchButton>(w, "asbtnOpen")->isChecked());
}

void TestSerialLink::receivedBurstsBecomeLines()
{
    PtyPair pty;
    MainWindow w;
    part<Combo>(w, "cmbPort")->setCurrentText(pty.slavePath());
    w.onOpen(true);
    QVERIFY(w.link().isOpen());
    // The length is given because the literal holds a NUL; without it QByteArray would stop there
    // and send five bytes instead of six.
    pty.write(QByteArray("Hello\0", 6));
    // The bytes arrive while the event loop runs, so the count is polled rather than read once.
    QTRY_COMPARE(w.logSink().receivedCount(), quint64(6));
    // A byte shows as two hex digits and a blank, H being 48, and the burst ends its line, so the
    // text closes with a line feed.
    QCOMPARE(part<LogEdit>(w, "txtEdtOutput")->toPlainText(), QStringLiteral("48 65 6C 6C 6F 00 \n"));
    QCOMPARE(part<QLabel>(w, "lblRxTxCnt")->text(), QStringLiteral("R:6 T:0"));

    w.setTimestampEnabled(true);
    QTest::qWait(50); // the receiver takes the flag at its next pass
    pty.write(QByteArray("\x01\x02", 2));
    // The count runs on over bursts: 6 bytes from the first and 2 from the second.
    QTRY_COMPARE(w.logSink().receivedCount(), quint64(8));
    const QStringList lines = part<LogEdit>(w, "txtEdtOutput")->toPlainText().split(QLatin1Char('\n'));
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
    part<Combo>(w, "cmbPort")->setCurrentText(pty->slavePath());
    w.onOpen(true);
    // Put on so that the check after the failure can see it go off.
    part<AnimationSwitchButton>(w, "asbtnOpen")->setChecked(true);
    QVERIFY(w.link().isOpen());
    pty->write(QByteArray(100, 'x'));
    // The bytes are all counted before the terminal goes away, so the last check can tell that the
    // failure itself neither loses nor adds any.
    QTRY_COMPARE(w.logSink().receivedCount(), quint64(100));
    // Closing the master end hangs up the terminal. Nothing here calls onOpen(false): the window
    // has to notice by itself and close the link.
    pty->closeMaster();
    QTRY_VERIFY(!w.link().isOpen());
    QVERIFY(!part<AnimationSwitchButton>(w, "asbtnOpen")->isChecked());
    QVERIFY(part<Combo>(w, "cmbPort")->isEnabled());
    QCOMPARE(w.windowTitle(), QStringLiteral("Kolvane"));
    QCOMPARE(balloonTexts().value(0), QStringLiteral("Read Failed"));
    QCOMPARE(w.logSink().receivedCount(), quint64(100));
}

void TestSerialLink::liveBaudRateRefusedPutsBackTheLastRate()
{
    MainWindow w;
    part<QComboBox>(w, "cmbBaudRate")->setCurrentText(QStringLiteral("19200"));
    // No port has been opened: the port object takes the rate while it is still closed.
    QCOMPARE(w.link().port().baudRate(), 19200);
    // One text that is not a number, one that is empty and one number that is no usable rate. As
    // the refusal puts 19200 back, the next text starts from the same state.
    for (const char *typed : {"12a", "", "0"}) {
        part<QComboBox>(w, "cmbBaudRate")->setCurrentText(QString::fromLatin1(typed));
        QCOMPARE(part<QComboBox>(w, "cmbBaudRate")->currentText(), QStringLiteral("19200"));
        QCOMPARE(w.link().port().baudRate(), 19200);
        QCOMPARE(balloonTexts().value(0), QStringLiteral("Invalid Parameter"));
        // Hidden so that the next round's balloon can only be its own.
        BalloonTip::hideBalloon();
    }
}

// Refused with its reason at the choice, kept through an open, and given up for 1 when the data bits
// leave 5 on the open port.
void TestSerialLink::oneAndAHalfStopBitsNeedFiveDataBits()
{
    const QStringList refused = {QStringLiteral("Invalid Parameter"),
                                 QStringLiteral("1.5 stop bits need 5 data bits")};
    // CSTOPB is the one termios flag for more than one stop bit: it tells 1 from more, but not 1.5
    // from 2.
    const auto lineStopBit = [](int fd) {
        termios tio;
        return tcgetattr(fd, &tio) == 0 && (tio.c_cflag & CSTOPB);
    };
    PtyPair pty;
    MainWindow w;
    // Starting from 2 shows that a refused 1.5 falls to 1 and does not go back to the choice
    // before it.
    part<QComboBox>(w, "cmbStopBits")->setCurrentText(QStringLiteral("2"));
    part<QComboBox>(w, "cmbStopBits")->setCurrentText(QStringLiteral("1.5")); // with 8 data bits
    QCOMPARE(balloonTexts(), refused);
    QCOMPARE(part<QComboBox>(w, "cmbStopBits")->currentText(), QStringLiteral("1"));
    QCOMPARE(w.link().port().stopBits(), 1.0);
    BalloonTip::hideBalloon();

    // The data bits must change first; with 8 still in place 1.5 would be refused as above.
    part<QComboBox>(w, "cmbDataBits")->setCurrentText(QStringLiteral("5"));
    part<QComboBox>(w, "cmbStopBits")->setCurrentText(QStringLiteral("1.5"));
    QVERIFY(balloonTexts().isEmpty());
    part<Combo>(w, "cmbPort")->setCurrentText(pty.slavePath());
    w.onOpen(true);
    QVERIFY(w.link().isOpen());
    QVERIFY2(w.windowTitle().endsWith(QLatin1String(", 5N1.5]")), qPrintable(w.windowTitle()));
    // Line settings belong to the terminal and not to one descriptor, so the pair's own descriptor
    // sees what the window's port has set.
    QVERIFY(lineStopBit(pty.slaveFd()));

    // The new data bits win over the stop bits: the combo, the port object and the terminal itself
    // all go to one stop bit.
    part<QComboBox>(w, "cmbDataBits")->setCurrentText(QStringLiteral("8"));
    QCOMPARE(balloonTexts(), refused);
    QCOMPARE(part<QComboBox>(w, "cmbStopBits")->currentText(), QStringLiteral("1"));
    QCOMPARE(w.link().port().dataBits(), 8);
    QCOMPARE(w.link().port().stopBits(), 1.0);
    QVERIFY(!lineStopBit(pty.slaveFd()));
    w.closePort();
}

void TestSerialLink::portHeldByAnotherOpenerIsRefused()
{
    PtyPair pty;
    SerialPort other;
    other.setPortName(pty.slavePath());
    // Takes the terminal first and holds it to the end of the test, so the window comes second.
    other.open();
    MainWindow w;
    part<Combo>(w, "cmbPort")->setCurrentText(pty.slavePath());
    w.onOpen(true);
    QVERIFY(!w.link().isOpen());
    QCOMPARE(balloonTexts().value(0), QStringLiteral("Open port failed"));
}

void TestSerialLink::switchOffWhenClosedDoesNothing()
{
    MainWindow w;
    // Both ways to close are tried on a window that has opened nothing; neither may change the
    // title or raise a balloon.
    w.onOpen(false);
    w.closePort();
    QCOMPARE(w.windowTitle(), QStringLiteral("Kolvane"));
    QVERIFY(balloonTexts().isEmpty());
}

// The widgets need an application object, which this macro creates before it runs the slots. The
// moc file is included below because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestSerialLink)
#include "tst_seriallink.moc"
