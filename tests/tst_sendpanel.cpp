// The send panel through a pseudo-terminal: the bytes the device reads, the echo, the TX counter,
// refusals that send nothing, loop mode's start, period, stop and failure, the line ending, "Enter
// sends", and the history of the texts sent.
#include "ptypair.h"
#include "windowfixture.h"

#include "persist/except_logger.h"
#include "transmit/loopsendthread.h"

#include <QElapsedTimer>

namespace
{

// Reads what the port sends while the event loop runs, so periodic triggers are handled meanwhile.
QByteArray readWhileRunning(PtyPair &pty, int n, int timeoutMs)
{
    // Ends on n bytes or on the time limit, whichever comes first, so a silent port gives a short
    // result and not a hang. Each readAll() is appended whole, so the result can also be longer
    // than n; callers that may get more compare with startsWith().
    QByteArray out;
    QElapsedTimer timer;
    timer.start();
    while (out.size() < n && timer.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        out += pty.readAll();
    }
    return out;
}

} // namespace

// Qt Test runs init() and cleanup() around each test and each data row, so every one gets its own
// pseudo-terminal and window with the port already open. The tests drive the window's slots or its
// widgets, then compare three views of one send: the bytes at the terminal's other end, the sent
// count and the output pane.
class TestSendPanel : public QObject
{
    Q_OBJECT

private:
    // Declared before the window, so that it is destroyed after it if cleanup() has not already
    // released both.
    std::unique_ptr<PtyPair> pty;
    std::unique_ptr<MainWindow> w;

private slots:
    // Runs once, before init() builds the first window, so one home serves the whole run and files
    // written there outlast a single test.
    void initTestCase() { useTemporaryHome(); }
    void init();
    void cleanup();

    void sendOnce_data();
    void sendOnce();
    void refusedTextSendsNothing_data();
    void refusedTextSendsNothing();
    void closedPortDoesNothing();
    void loopSendsAtOnceThenEachPeriod();
    void loopStopsOnFailureWithOneBalloon();
    void closingThePortStopsTheLoop();
    void leavingLoopModeStopsAndReadsSend();
    void stopIsPromptWithALongPeriod();
    void heldBackWriteTimesOutAndStopsTheLoop();
    void deviceVanishingDuringFastLoop();
    void lineEndingOnTypedSends_data();
    void lineEndingOnTypedSends();
    void loopSendsTheEndingEachTime();
    void enterKey_data();
    void enterKey();
    void lineSentIsUndone();
    void enterPressesTheLoopButton();
    void enterWhileComposingSendsNothing();
    void historyWalkedWithKeysAndKept();
    void damagedHistoryIsNotedAndIgnored();
};

void TestSendPanel::init()
{
    // The terminal comes first because the window needs its slave path as the port name.
    pty = std::make_unique<PtyPair>();
    w = std::make_unique<MainWindow>();
    part<Combo>(*w, "cmbPort")->setCurrentText(pty->slavePath());
    w->onOpen(true);
    // A failed check in init() makes Qt Test skip the test function, so no test runs against a
    // port that did not open.
    QVERIFY(w->link().isOpen());
}

void TestSendPanel::cleanup()
{
    // The balloon is reached through the static BalloonTip::current(), not through the window. One
    // left showing could be seen by the next test, and several tests require that there is none.
    BalloonTip::hideBalloon();
    // The window goes while its device still exists. The other order would make it see the device
    // vanish, which is the case deviceVanishingDuringFastLoop() sets up on purpose.
    w.reset();
    pty.reset();
}

void TestSendPanel::sendOnce_data()
{
    QTest::addColumn<bool>("hex");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    // The echo is given without its closing line break, which sendOnce() adds before comparing.
    QTest::addColumn<QString>("echo");
    // Three pairs give the three bytes 31, 32 and FF. The echo is written anew from the bytes:
    // upper case, with a space after each pair, the last included.
    QTest::newRow("hex pairs") << true << "31 32 ff" << QByteArray("12\xFF") << "31 32 FF ";
    // A line break inside a pair does not split it: the 3 and the 1 join to 31, so two bytes go
    // out and not three.
    QTest::newRow("hex across line break") << true << "3\n1 32" << QByteArray("12") << "31 32 ";
    // U+00E9 goes out as the single byte E9, not as the two bytes of UTF-8. The line break stays a
    // plain \n and no ending is added, as no line ending has been chosen.
    QTest::newRow("text with line break") << false << "h\u00e9\nx" << QByteArray("h\xE9\nx") << "h\u00e9\nx";
}

void TestSendPanel::sendOnce()
{
    QFETCH(bool, hex);
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, echo);
    (hex ? part<QRadioButton>(*w, "rdoHEX") : part<QRadioButton>(*w, "rdoASC"))->setChecked(true);
    part<QTextEdit>(*w, "txtEdtInput")->setPlainText(text);
    w->onSend();
    QCOMPARE(pty->readExactly(bytes.size(), 2000), bytes);
    QCOMPARE(w->logSink().sentCount(), quint64(bytes.size()));
    QCOMPARE(part<LogEdit>(*w, "txtEdtOutput")->toPlainText(), echo + QLatin1Char('\n'));
    QTextCursor probe(part<LogEdit>(*w, "txtEdtOutput")->document());
    // charFormat() describes the character before the cursor, so position 1 reads the colour of
    // the first echoed character.
    probe.setPosition(1);
    QCOMPARE(probe.charFormat().foreground().color().name(), QStringLiteral("#0000ff"));
    QVERIFY(balloonTexts().isEmpty());
}

void TestSendPanel::refusedTextSendsNothing_data()
{
    QTest::addColumn<bool>("hex");
    QTest::addColumn<QString>("text");
    // An empty message means that the balloon's wording is not compared, only its title.
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("log");
    QTest::newRow("0x prefix") << true << "0x12"
                               << "'0x' is not hexadecimal."
                               << "";
    // The first three pairs are good, yet none may reach the device: the text has to be converted
    // as a whole before the first byte is written.
    QTest::newRow("fails late, sends nothing") << true << "11 22 33 4g"
                                               << "'4g' is not hexadecimal."
                                               << "";
    // The euro sign, U+20AC, does not fit in one byte. Unlike the refused HEX rows, this text does
    // appear in the log although nothing is sent.
    QTest::newRow("above U+00FF") << false << "\u20ac"
                                  << ""
                                  << "\u20ac\n";
}

void TestSendPanel::refusedTextSendsNothing()
{
    QFETCH(bool, hex);
    QFETCH(QString, text);
    QFETCH(QString, message);
    QFETCH(QString, log);
    (hex ? part<QRadioButton>(*w, "rdoHEX") : part<QRadioButton>(*w, "rdoASC"))->setChecked(true);
    part<QTextEdit>(*w, "txtEdtInput")->setPlainText(text);
    w->onSend();
    const QStringList balloon = balloonTexts();
    // value() gives an empty string when there is no balloon, so a missing one fails the
    // comparison and does not index past the end.
    QCOMPARE(balloon.value(0), QStringLiteral("Send Failed"));
    if (!message.isEmpty())
        QCOMPARE(balloon.value(1), message);
    QCOMPARE(part<LogEdit>(*w, "txtEdtOutput")->toPlainText(), log);
    QCOMPARE(w->logSink().sentCount(), quint64(0));
    // Asks for one byte and expects none within 100 ms. The counter alone would not show a byte
    // that was sent but not counted.
    QCOMPARE(pty->readExactly(1, 100), QByteArray());
}

void TestSendPanel::closedPortDoesNothing()
{
    w->closePort();
    part<QTextEdit>(*w, "txtEdtInput")->setPlainText(QStringLiteral("31"));
    w->onSend();
    // Switches to loop mode, so the second onSend() asks for a loop to start. With the port closed
    // neither call may send, start a loop or raise a balloon.
    w->onLoopChanged();
    w->onSend();
    QVERIFY(!w->sendPane().loopSending());
    QCOMPARE(w->logSink().sentCount(), quint64(0));
    QVERIFY(balloonTexts().isEmpty());
}

void TestSendPanel::loopSendsAtOnceThenEachPeriod()
{
    part<QTextEdit>(*w, "txtEdtInput")->setPlainText(QStringLiteral("AA"));
    part<QSpinBox>(*w, "spnPeriod")->setValue(50);
    w->onLoopChanged();
    // Entering loop mode only relabels the button and enables the period; the first onSend()
    // starts the sending.
    QCOMPARE(part<QToolButton>(*w, "btnSend")->text(), QStringLiteral("Start"));
    QVERIFY(part<QSpinBox>(*w, "spnPeriod")->isEnabled());
    w->onSend();
    QCOMPARE(part<QToolButton>(*w, "btnSend")->text(), QStringLiteral("Stop"));
    // The limit of 40 ms lies below the period of 50 ms, so a second byte is not yet due and the
    // exact comparison holds.
    QCOMPARE(readWhileRunning(*pty, 1, 40), QByteArray("\xAA")); // at once, before a period has passed
    QElapsedTimer timer;
    timer.start();
    // These three bytes are due about 50, 100 and 150 ms after the first send. The timer starts at
    // most some 40 ms after that send, so the last arrives at 110 ms or later, which leaves room
    // above the 100 ms checked next.
    QVERIFY(readWhileRunning(*pty, 3, 1000).startsWith("\xAA\xAA\xAA"));
    QVERIFY2(timer.elapsed() >= 100, qPrintable(QString::number(timer.elapsed()))); // paced, not all at once
    w->onSend();
    QCOMPARE(part<QToolButton>(*w, "btnSend")->text(), QStringLiteral("Start"));
    QVERIFY(!w->sendPane().loopSending());
    // Bytes sent before the stop have to be drained first, or they would look like sends after it.
    // The wait then covers more than two periods.
    pty->readAll(); // what went out before the stop
    QTest::qWait(120);
    QCOMPARE(pty->readAll(), QByteArray()); // Stop means stop, even for a trigger already queued
    // Each send is one byte and one echoed line, so the two counts must agree. The line break
    // after the last echo opens an empty block, hence the minus one: four sends make five blocks.
    QCOMPARE(w->logSink().sentCount(),
             quint64(part<LogEdit>(*w, "txtEdtOutput")->document()->blockCount() - 1));
}

void TestSendPanel::loopStopsOnFailureWithOneBalloon()
{
    part<QTextEdit>(*w, "txtEdtInput")->setPlainText(QStringLiteral("zz"));
    part<QSpinBox>(*w, "spnPeriod")->setValue(10);
    w->onLoopChanged();
    w->onSend();
    // The wait keeps the event loop running, which lets a trigger from the loop be handled and the
    // failure end it.
    QTRY_VERIFY(!w->sendPane().loopSending());
    QCOMPARE(part<QToolButton>(*w, "btnSend")->text(), QStringLiteral("Start"));
    QCOMPARE(balloonTexts(),
             QStringList({QStringLiteral("Send Failed"), QStringLiteral("'zz' is not hexadecimal.")}));
    // A QPointer turns null when its object is destroyed, so a new balloon at the same address
    // cannot pass for the first. The 100 ms wait is ten periods, time enough for a loop still
    // running to fail again.
    QPointer<BalloonTip> first = BalloonTip::current();
    QTest::qWait(100);
    QCOMPARE(BalloonTip::current(), first.data()); // no second balloon replaced it
}

void TestSendPanel::closingThePortStopsTheLoop()
{
    part<QTextEdit>(*w, "txtEdtInput")->setPlainText(QStringLiteral("55"));
    part<QSpinBox>(*w, "spnPeriod")->setValue(10);
    w->onLoopChanged();
    w->onSend();
    QTRY_VERIFY(w->logSink().sentCount() >= 3); // the loop runs
    w->closePort();
    QVERIFY(!w->sendPane().loopSending());
    // Closing the port ends the sending but not the mode, which is why the button reads Start and
    // not Send.
    QVERIFY(w->sendPane().loopMode());
    QCOMPARE(part<QToolButton>(*w, "btnSend")->text(), QStringLiteral("Start"));
    // Taken after the close and compared six periods later; a trigger still waiting to be handled
    // must not add to it.
    const quint64 sent = w->logSink().sentCount();
    QTest::qWait(60);
    QCOMPARE(w->logSink().sentCount(), sent);
    QVERIFY(balloonTexts().isEmpty());
}

void TestSendPanel::leavingLoopModeStopsAndReadsSend()
{
    w->onLoopChanged();
    w->onSend();
    // Leaves loop mode while the loop is running, without pressing Stop first; the change of mode
    // has to stop it.
    w->onLoopChanged();
    QVERIFY(!w->sendPane().loopSending());
    QVERIFY(!w->sendPane().loopMode());
    QCOMPARE(part<QToolButton>(*w, "btnSend")->text(), QStringLiteral("Send"));
    QVERIFY(!part<QSpinBox>(*w, "spnPeriod")->isEnabled());
}

void TestSendPanel::stopIsPromptWithALongPeriod()
{
    // A period of nearly 17 minutes: a stop that waited for the period to end would be
    // unmistakable.
    part<QSpinBox>(*w, "spnPeriod")->setValue(999999);
    w->onLoopChanged();
    int triggers = 0;
    // With the window as context object the lambda runs in the window's thread, so the plain int
    // needs no lock even when the signal is emitted from another thread.
    connect(w->findChild<LoopSendThread *>(), &LoopSendThread::trigger, w.get(), [&triggers] { ++triggers; });
    w->onSend();
    QTRY_COMPARE(triggers, 1); // the first period has begun
    QElapsedTimer timer;
    timer.start();
    w->stopLoopSend();
    QVERIFY2(timer.elapsed() < 50, qPrintable(QString::number(timer.elapsed())));
}

void TestSendPanel::heldBackWriteTimesOutAndStopsTheLoop()
{
#ifdef Q_OS_WIN
    // The send that writes what fits at once cancels the write the full port holds and waits for the
    // cancel; Wine now and then never completes it (seen in some runs of this suite), and the window
    // waits for good.
    if (runsUnderWine())
        QSKIP("Wine does not always complete the cancel of a write that a full port holds back");
#endif
    // The device reads nothing: the pseudo-terminal's buffer fills and the write is held back.
    part<QComboBox>(*w, "cmbBaudRate")->setCurrentText(QStringLiteral("4000000"));
    QString text;
    // 65536 pairs make 65536 bytes, which must be more than the terminal's buffer takes or the
    // write would not be held back.
    for (int i = 0; i < 64 * 1024; ++i)
        text += QStringLiteral("A5 ");
    part<QTextEdit>(*w, "txtEdtInput")->setPlainText(text);
    part<QSpinBox>(*w, "spnPeriod")->setValue(10);
    w->onLoopChanged();
    QElapsedTimer timer;
    timer.start();
    w->onSend();
    // The 10 seconds only give the loop time to end; the real limit is the 5 seconds checked next.
    QTRY_VERIFY_WITH_TIMEOUT(!w->sendPane().loopSending(), 10000);
    QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(part<QToolButton>(*w, "btnSend")->text(), QStringLiteral("Start"));
    const QStringList balloon = balloonTexts();
    QCOMPARE(balloon.value(0), QStringLiteral("Send Failed"));
    QVERIFY2(balloon.value(1).contains(QLatin1String("timeout"), Qt::CaseInsensitive),
             qPrintable(balloon.value(1)));
    // What the device's buffer took before the timeout went out, and is counted: that, and no more.
    QCOMPARE(w->logSink().sentCount(), quint64(pty->readAll().size()));
    // Shows that the write really was held back: a full count would mean that the buffer took
    // everything.
    QVERIFY(w->logSink().sentCount() < quint64(64 * 1024));
}

void TestSendPanel::deviceVanishingDuringFastLoop()
{
    // Two bytes a send, so that an odd count at the end would reveal a send counted in part.
    part<QTextEdit>(*w, "txtEdtInput")->setPlainText(QStringLiteral("01 02"));
    part<QSpinBox>(*w, "spnPeriod")->setValue(10);
    w->onLoopChanged();
    w->onSend();
    QTRY_VERIFY(w->logSink().sentCount() >= 6); // a few sends went out
    pty->closeMaster();
    // Nothing here calls closePort(): the window has to notice the loss and close the link by
    // itself, and the loop must end with it.
    QTRY_VERIFY(!w->link().isOpen());
    QVERIFY(!w->sendPane().loopSending());
    QCOMPARE(part<QToolButton>(*w, "btnSend")->text(), QStringLiteral("Start"));
    QCOMPARE(w->windowTitle(), QStringLiteral("Kolvane"));
    QCOMPARE(w->logSink().sentCount() % 2, quint64(0)); // whole sends only
    QVERIFY(BalloonTip::current());
}

// Typed as a user types, the ending chosen in the selector, sent with the button.
void TestSendPanel::lineEndingOnTypedSends_data()
{
    QTest::addColumn<bool>("hex");
    QTest::addColumn<QString>("ending");
    QTest::addColumn<QStringList>("lines"); // typed with Return between them
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("log");
    // CR LF goes out as two bytes but shows as one line break; the second \n in the log closes the
    // echo.
    QTest::newRow("AT, CRLF") << false << "CRLF" << QStringList{"AT"} << QByteArray("AT\r\n") << "AT\n\n";
    // The chosen ending also replaces the break between the lines, so a, Return, b goes out as
    // a\rb\r.
    QTest::newRow("two lines, CR") << false << "CR" << QStringList{"a", "b"} << QByteArray("a\rb\r")
                                   << "a\nb\n\n";
    QTest::newRow("none, as before") << false << "None" << QStringList{"a", "b"} << QByteArray("a\nb")
                                     << "a\nb\n";
    // 41 54 are the bytes of AT. In HEX the chosen CRLF is ignored, both on the wire and in the
    // log.
    QTest::newRow("HEX unchanged") << true << "CRLF" << QStringList{"41 54"} << QByteArray("AT")
                                   << "41 54 \n";
}

void TestSendPanel::lineEndingOnTypedSends()
{
    QFETCH(bool, hex);
    QFETCH(QString, ending);
    QFETCH(QStringList, lines);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, log);
    QTest::mouseClick(hex ? part<QRadioButton>(*w, "rdoHEX") : part<QRadioButton>(*w, "rdoASC"),
                      Qt::LeftButton);
    const int index = part<QComboBox>(*w, "cmbLineEnding")->findText(ending);
    // findText() gives -1 for an unknown name, and setting that index would merely clear the
    // selection.
    QVERIFY(index >= 0);
    part<QComboBox>(*w, "cmbLineEnding")->setCurrentIndex(index);
    for (int i = 0; i < lines.size(); ++i) {
        // Return has to add a line here, so the test relies on "Enter sends" being off in a new
        // window.
        if (i > 0)
            QTest::keyClick(part<QTextEdit>(*w, "txtEdtInput"), Qt::Key_Return);
        QTest::keyClicks(part<QTextEdit>(*w, "txtEdtInput"), lines.at(i));
    }
    QTest::mouseClick(part<QToolButton>(*w, "btnSend"), Qt::LeftButton);
    // One byte more than expected is asked for, so that a surplus byte, such as an unwanted
    // ending, shows up in the comparison.
    QCOMPARE(pty->readExactly(bytes.size() + 1, 300), bytes);
    QCOMPARE(w->logSink().sentCount(), quint64(bytes.size()));
    QCOMPARE(part<LogEdit>(*w, "txtEdtOutput")->toPlainText(), log);
}

void TestSendPanel::loopSendsTheEndingEachTime()
{
    part<QRadioButton>(*w, "rdoASC")->setChecked(true);
    w->setLineEnding(LineEnding::LF);
    part<QTextEdit>(*w, "txtEdtInput")->setPlainText(QStringLiteral("ping"));
    part<QSpinBox>(*w, "spnPeriod")->setValue(10);
    w->onLoopChanged();
    w->onSend();
    // 15 bytes are three times the five of "ping\n". More may have arrived by then, so only the
    // start is compared.
    const QByteArray sent = readWhileRunning(*pty, 15, 3000);
    w->onSend();
    QVERIFY2(sent.startsWith("ping\nping\nping\n"), sent.constData());
}

namespace
{

// Typed into the pane: a text, or one of the keys named.
void typeInto(QWidget *pane, const QString &step)
{
    // A step that matches none of the names is typed as it stands, so a misspelt key name would
    // end up as text in the pane.
    if (step == QLatin1String("<Enter>"))
        QTest::keyClick(pane, Qt::Key_Return);
    else if (step == QLatin1String("<Shift+Enter>"))
        QTest::keyClick(pane, Qt::Key_Return, Qt::ShiftModifier);
    else if (step == QLatin1String("<keypad Enter>"))
        QTest::keyClick(pane, Qt::Key_Enter, Qt::KeypadModifier);
    else if (step == QLatin1String("<Ctrl+Up>"))
        QTest::keyClick(pane, Qt::Key_Up, Qt::ControlModifier);
    else
        QTest::keyClicks(pane, step);
}

} // namespace

void TestSendPanel::enterKey_data()
{
    QTest::addColumn<bool>("enterSends");
    QTest::addColumn<bool>("hex");
    QTest::addColumn<QString>("ending");
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("left"); // in the pane afterwards
    QTest::addColumn<QStringList>("remembered");
    QTest::newRow("a line to a REPL, CR LF") << true << false << "CRLF" << QStringList{"print(1)", "<Enter>"}
                                             << QByteArray("print(1)\r\n") << "" << QStringList{"print(1)"};
    QTest::newRow("keypad Enter") << true << false << "CR" << QStringList{"AT", "<keypad Enter>"}
                                  << QByteArray("AT\r") << "" << QStringList{"AT"};
    // Enter on an empty pane still sends the ending, which gives the last \r\n. The history takes
    // only the two lines with text, not the empty one.
    QTest::newRow("a block closed by an empty line")
        << true << false << "CRLF" << QStringList{"for i in x:", "<Enter>", "  f(i)", "<Enter>", "<Enter>"}
        << QByteArray("for i in x:\r\n  f(i)\r\n\r\n") << "" << QStringList{"for i in x:", "  f(i)"};
    // The break added by Shift+Enter goes out as the chosen CR, but the history keeps it as \n,
    // inside a single entry.
    QTest::newRow("Shift+Enter adds a line")
        << true << false << "CR" << QStringList{"for i in x:", "<Shift+Enter>", "  f(i)", "<Enter>"}
        << QByteArray("for i in x:\r  f(i)\r") << "" << QStringList{"for i in x:\n  f(i)"};
    // The line is sent twice but remembered once, as a repeat of the newest entry adds nothing.
    QTest::newRow("Ctrl+Up brings the line back to send again")
        << true << false << "LF" << QStringList{"print(1)", "<Enter>", "<Ctrl+Up>", "<Enter>"}
        << QByteArray("print(1)\nprint(1)\n") << "" << QStringList{"print(1)"};
    // Without an ending an empty pane amounts to no bytes at all, so unlike the empty line under
    // CRLF nothing goes out.
    QTest::newRow("empty, no ending: nothing")
        << true << false << "None" << QStringList{"<Enter>"} << QByteArray() << "" << QStringList();
    QTest::newRow("HEX: the bytes, no ending") << true << true << "CRLF" << QStringList{"31 32", "<Enter>"}
                                               << QByteArray("12") << "" << QStringList{"31 32"};
    // HEX takes no ending, so an empty pane sends nothing even with CRLF chosen.
    QTest::newRow("empty HEX: nothing")
        << true << true << "CRLF" << QStringList{"<Enter>"} << QByteArray() << "" << QStringList();
    // A refused text is neither cleared from the pane nor put in the history.
    QTest::newRow("refused HEX stays to be mended")
        << true << true << "CRLF" << QStringList{"zz", "<Enter>"} << QByteArray() << "zz" << QStringList();
    QTest::newRow("off: Enter adds a line, as before")
        << false << false << "CR" << QStringList{"a", "<Enter>", "b"} << QByteArray() << "a\nb"
        << QStringList();
    QTest::newRow("off: keypad Enter too")
        << false << false << "CR" << QStringList{"a", "<keypad Enter>", "b"} << QByteArray() << "a\nb"
        << QStringList();
}

void TestSendPanel::enterKey()
{
    QFETCH(bool, enterSends);
    QFETCH(bool, hex);
    QFETCH(QString, ending);
    QFETCH(QStringList, typed);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, left);
    QFETCH(QStringList, remembered);
    // The mode, format and ending are set before any typing, because an Enter among the steps
    // sends at once.
    part<QAction>(*w, "actionEnter_sends")->setChecked(enterSends);
    (hex ? part<QRadioButton>(*w, "rdoHEX") : part<QRadioButton>(*w, "rdoASC"))->setChecked(true);
    part<QComboBox>(*w, "cmbLineEnding")->setCurrentText(ending);
    QTextEdit *pane = part<QTextEdit>(*w, "txtEdtInput");
    for (const QString &step : typed)
        typeInto(pane, step);
    QCOMPARE(pty->readExactly(bytes.size() + 1, bytes.isEmpty() ? 200 : 1000), bytes);
    QCOMPARE(w->logSink().sentCount(), quint64(bytes.size()));
    QCOMPARE(pane->toPlainText(), left);
    // The whole history is compared, so a row also depends on its window having started with an
    // empty one.
    QCOMPARE(w->sendPane().history().texts(), remembered);
    QCOMPARE(pane->accessibleDescription().startsWith(QLatin1String("Enter sends, Shift+Enter")), enterSends);
}

// The pane emptied by a line is an edit: undo brings the line back.
void TestSendPanel::lineSentIsUndone()
{
    part<QAction>(*w, "actionEnter_sends")->setChecked(true);
    part<QRadioButton>(*w, "rdoASC")->setChecked(true);
    QTextEdit *pane = part<QTextEdit>(*w, "txtEdtInput");
    QTest::keyClicks(pane, QStringLiteral("help()"));
    QTest::keyClick(pane, Qt::Key_Return);
    QCOMPARE(pty->readExactly(6, 1000), QByteArray("help()"));
    QCOMPARE(pane->toPlainText(), QString());
    // setPlainText() would clear the undo stack, so this holds only while sending empties the pane
    // through an undoable edit.
    QTest::keyClick(pane, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(pane->toPlainText(), QStringLiteral("help()"));
}

// Enter does what the button says: Start, then Stop.
void TestSendPanel::enterPressesTheLoopButton()
{
    part<QAction>(*w, "actionEnter_sends")->setChecked(true);
    part<QRadioButton>(*w, "rdoASC")->setChecked(true);
    w->setLineEnding(LineEnding::LF);
    QTextEdit *pane = part<QTextEdit>(*w, "txtEdtInput");
    pane->setPlainText(QStringLiteral("ping"));
    part<QSpinBox>(*w, "spnPeriod")->setValue(10);
    w->onLoopChanged();
    QTest::keyClick(pane, Qt::Key_Return);
    QCOMPARE(part<QToolButton>(*w, "btnSend")->text(), QStringLiteral("Stop"));
    const QByteArray sent = readWhileRunning(*pty, 10, 3000);
    QTest::keyClick(pane, Qt::Key_Return);
    QCOMPARE(part<QToolButton>(*w, "btnSend")->text(), QStringLiteral("Start"));
    QVERIFY2(sent.startsWith("ping\nping\n"), sent.constData());
    // In loop mode Enter leaves the text in place, unlike a single send, which empties the pane.
    QCOMPARE(pane->toPlainText(), QStringLiteral("ping"));
}

// The input method's Enter ends its composing: the text it commits stays, and nothing is sent.
void TestSendPanel::enterWhileComposingSendsNothing()
{
    part<QAction>(*w, "actionEnter_sends")->setChecked(true);
    part<QRadioButton>(*w, "rdoASC")->setChecked(true);
    w->setLineEnding(LineEnding::CR);
    QTextEdit *pane = part<QTextEdit>(*w, "txtEdtInput");
    // Text still being composed is shown in the pane but is not yet part of its document.
    QInputMethodEvent composing(QStringLiteral("ka"), {});
    QCoreApplication::sendEvent(pane, &composing);
    QTest::keyClick(pane, Qt::Key_Return);
    QCOMPARE(pty->readExactly(1, 200), QByteArray());
    // An event with a commit string and no composing text ends the composing and inserts the
    // string.
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("\u00e9"));
    QCoreApplication::sendEvent(pane, &commit);
    QVERIFY(pane->toPlainText().endsWith(QStringLiteral("\u00e9")));
    // Measured and not assumed, since the earlier Enter may have left something before the
    // committed character. Each character is one byte and CR adds one: a lone U+00E9 gives the two
    // bytes E9 0D.
    const int typed = pane->toPlainText().size();
    QTest::keyClick(pane, Qt::Key_Return); // composing over, Enter sends again
    const QByteArray sent = pty->readExactly(typed + 1, 1000);
    QVERIFY2(sent.endsWith("\xe9\r"), sent.toHex().constData());
}

namespace
{

QString historyFile()
{
    return settingsFolder() + QStringLiteral("/SendHistory.json");
}

void pressCtrl(QWidget *pane, Qt::Key key)
{
    QTest::keyClick(pane, key, Qt::ControlModifier);
}

} // namespace

void TestSendPanel::historyWalkedWithKeysAndKept()
{
    QFile::remove(historyFile());
    part<QRadioButton>(*w, "rdoASC")->setChecked(true);
    // ATI is sent twice on purpose: the device gets 2 + 3 + 3 = 8 bytes, while the walk below
    // meets ATI only once.
    for (const QString &text : {QStringLiteral("AT"), QStringLiteral("ATI"), QStringLiteral("ATI")}) {
        part<QTextEdit>(*w, "txtEdtInput")->setPlainText(text);
        QTest::mouseClick(part<QToolButton>(*w, "btnSend"), Qt::LeftButton);
    }
    QCOMPARE(pty->readExactly(8, 2000), QByteArray("ATATIATI"));
    QTextEdit *pane = part<QTextEdit>(*w, "txtEdtInput");
    pane->setPlainText(QStringLiteral("draft"));
    QStringList seen;
    // Up goes from the draft to ATI, then AT, and stays at that oldest entry. Down returns to ATI,
    // then to the unsent draft, and stays there.
    for (const Qt::Key key : {Qt::Key_Up, Qt::Key_Up, Qt::Key_Up, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down}) {
        pressCtrl(pane, key);
        seen << pane->toPlainText();
    }
    QCOMPARE(seen, (QStringList{"ATI", "AT", "AT", "ATI", "draft", "draft"}));
    QCOMPARE(pane->textCursor().position(), 5); // typing goes on at the end

    w->close();
    // The new window is built before the assignment destroys the old one, so the draft and the
    // history must already have been saved by close().
    w = std::make_unique<MainWindow>();
    QCOMPARE(part<QTextEdit>(*w, "txtEdtInput")->toPlainText(), QStringLiteral("draft"));
    pressCtrl(part<QTextEdit>(*w, "txtEdtInput"), Qt::Key_Up);
    QCOMPARE(part<QTextEdit>(*w, "txtEdtInput")->toPlainText(), QStringLiteral("ATI"));
}

void TestSendPanel::damagedHistoryIsNotedAndIgnored()
{
    installExceptLogger();
    // The window goes before the file is damaged, so that it cannot write its own history over it.
    w.reset();
    QFile file(historyFile());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Valid JSON and a valid first entry, but 5 is a number. One bad entry rejects the whole list,
    // so AT is not offered either.
    file.write("[\"AT\", 5]");
    file.close();
    QFile log(settingsFolder() + QStringLiteral("/error.log"));
    QVERIFY(log.open(QIODevice::ReadOnly));
    // Starts reading at the present end of the log, so that only what the new window adds can
    // satisfy the check.
    log.seek(log.size());

    w = std::make_unique<MainWindow>();
    part<QTextEdit>(*w, "txtEdtInput")->setPlainText(QStringLiteral("draft"));
    pressCtrl(part<QTextEdit>(*w, "txtEdtInput"), Qt::Key_Up);
    QCOMPARE(part<QTextEdit>(*w, "txtEdtInput")->toPlainText(), QStringLiteral("draft"));
    const QString noted = QString::fromLocal8Bit(log.readAll());
    QVERIFY2(noted.contains(QDir::toNativeSeparators(historyFile()) +
                            QStringLiteral(" ignored: an entry that is not a text")),
             qPrintable(noted));
    w->close(); // the damaged file gives way to a good one
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Nothing was sent from this window, so the list saved on closing is empty, with no trace of
    // AT.
    QCOMPARE(parseSendHistory(file.readAll()), QStringList());
}

// Supplies main() with the application object the widgets need. The .moc is included below because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestSendPanel)
#include "tst_sendpanel.moc"
