// The send pane's state without a window: what the Send button does as the loop is set up, started and
// stopped, which period triggers send, what Enter does, the text a send puts on the wire, and the
// too-long note told once as the text goes past the limit.
#include "transmit/sendpane.h"

#include <QtTest>

// Each test slot builds its own SendPane and drives it only through setters and return values, so
// nothing carries over from one slot or data row to the next.
class TestSendPane : public QObject
{
    Q_OBJECT
private slots:
    void sendButtonAndTriggersFollowTheLoop();
    void enterKey_data();
    void enterKey();
    void sentText_data();
    void sentText();
    void textPastStoredMaxIsToldAsItGoesPast();
};

// Qt Test keeps column values by metatype, so an enum used in addColumn and QFETCH has to be
// declared here first.
Q_DECLARE_METATYPE(SendPane::Enter)
Q_DECLARE_METATYPE(LineEnding)

void TestSendPane::sendButtonAndTriggersFollowTheLoop()
{
    SendPane pane;
    QCOMPARE(pane.press(), SendPane::Press::SendOnce);
    QVERIFY(!pane.sendsOnTrigger(false));
    pane.setLoopMode(true);
    QCOMPARE(pane.press(), SendPane::Press::StartLoop);
    pane.setLoopSending(true);
    QCOMPARE(pane.press(), SendPane::Press::StopLoop);
    QVERIFY(pane.sendsOnTrigger(false));
    QVERIFY(!pane.sendsOnTrigger(true)); // the last send still being written: this period is skipped
    pane.setLoopSending(false);
    QVERIFY(!pane.sendsOnTrigger(false)); // a trigger queued before the stop
    // Stopping the loop leaves loop mode on, so the next press starts it again instead of sending
    // once.
    QCOMPARE(pane.press(), SendPane::Press::StartLoop);
    pane.setLoopMode(false);
    QCOMPARE(pane.press(), SendPane::Press::SendOnce);
}

namespace
{

// Folds the pane's two loop flags into one column: Off is neither, Ready is loop mode alone,
// Running is loop mode and sending. Sending without loop mode has no value here, so no row can ask
// for it.
enum class Loop { Off, Ready, Running };

} // namespace

// The macro specialises a Qt template, which must happen at global scope, so the unnamed namespace
// is closed before it.
Q_DECLARE_METATYPE(Loop)

void TestSendPane::enterKey_data()
{
    using E = SendPane::Enter;
    QTest::addColumn<bool>("enterSends");
    QTest::addColumn<Loop>("loop");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("autoRepeat");
    QTest::addColumn<bool>("composing");
    QTest::addColumn<E>("enter");
    // A row value must have exactly its column's type. Qt::NoModifier alone is a single
    // enumerator, not the flags type, hence this typed constant and the explicit conversions
    // below; joining two modifiers with | already gives the flags type.
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    QTest::newRow("off: a new line, as before") << false << Loop::Off << none << false << false << E::Edit;
    QTest::newRow("off, in loop mode") << false << Loop::Ready << none << false << false << E::Edit;
    QTest::newRow("on: a line sent") << true << Loop::Off << none << false << false << E::Line;
    QTest::newRow("keypad Enter sends")
        << true << Loop::Off << Qt::KeyboardModifiers(Qt::KeypadModifier) << false << false << E::Line;
    QTest::newRow("Shift: a new line")
        << true << Loop::Off << Qt::KeyboardModifiers(Qt::ShiftModifier) << false << false << E::Edit;
    QTest::newRow("Shift, keypad: a new line")
        << true << Loop::Off << (Qt::ShiftModifier | Qt::KeypadModifier) << false << false << E::Edit;
    QTest::newRow("Ctrl: the text box's")
        << true << Loop::Off << Qt::KeyboardModifiers(Qt::ControlModifier) << false << false << E::Edit;
    QTest::newRow("composing: the input method's") << true << Loop::Off << none << false << true << E::Edit;
    QTest::newRow("held: lines again") << true << Loop::Off << none << true << false << E::Line;
    QTest::newRow("loop mode: starts") << true << Loop::Ready << none << false << false << E::Press;
    QTest::newRow("loop running: stops") << true << Loop::Running << none << false << false << E::Press;
    // Auto-repeat counts for lines but not for the loop: if it did, holding Enter would start and
    // stop the loop by turns.
    QTest::newRow("held in loop mode: no start") << true << Loop::Ready << none << true << false << E::Ignore;
    QTest::newRow("held in a loop: no stop") << true << Loop::Running << none << true << false << E::Ignore;
}

void TestSendPane::enterKey()
{
    QFETCH(bool, enterSends);
    QFETCH(Loop, loop);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, autoRepeat);
    QFETCH(bool, composing);
    QFETCH(SendPane::Enter, enter);
    SendPane pane;
    pane.setEnterSends(enterSends);
    pane.setLoopMode(loop != Loop::Off);
    pane.setLoopSending(loop == Loop::Running);
    QCOMPARE(pane.enter(modifiers, autoRepeat, composing), enter);
}

void TestSendPane::sentText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<LineEnding>("ending");
    QTest::addColumn<QString>("sent");
    QTest::newRow("empty, none: nothing") << "" << LineEnding::None << "";
    QTest::newRow("empty, CR") << "" << LineEnding::CR << "\r";
    QTest::newRow("empty, LF") << "" << LineEnding::LF << "\n";
    QTest::newRow("empty, CRLF") << "" << LineEnding::CRLF << "\r\n";
    QTest::newRow("a text, CR") << "print(1)" << LineEnding::CR << "print(1)\r";
    // The chosen ending also replaces the newline inside the text, so with CRLF both the break
    // after a and the end after b become \r\n.
    QTest::newRow("lines, CRLF") << "a\nb" << LineEnding::CRLF << "a\r\nb\r\n";
}

void TestSendPane::sentText()
{
    QFETCH(QString, text);
    QFETCH(LineEnding, ending);
    QFETCH(QString, sent);
    SendPane pane;
    pane.setLineEnding(ending);
    QCOMPARE(pane.sentText(text), sent);
}

void TestSendPane::textPastStoredMaxIsToldAsItGoesPast()
{
    SendPane pane;
    QList<bool> told;
    // Only a step from false to true returns true: the second value crosses the limit, the third
    // stays past it and is silent, and the last crosses again after a return below.
    for (const bool past : {false, true, true, false, false, true})
        told << pane.setTextPastStoredMax(past);
    // The outer parentheses keep the commas in the braces from splitting the macro's arguments.
    QCOMPARE(told, (QList<bool>{false, true, false, false, false, true}));
}

// Runs under a QCoreApplication, so nothing tested here may need a widget or a display.
QTEST_GUILESS_MAIN(TestSendPane)
#include "tst_sendpane.moc"
