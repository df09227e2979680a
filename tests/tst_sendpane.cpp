// The send pane's state without a window: what the Send button does as the loop is set up, started and
// stopped, which period triggers send, and the too-long note told once as the text goes past the limit.
#include "transmit/sendpane.h"

#include <QtTest>

class TestSendPane : public QObject
{
    Q_OBJECT
private slots:
    void sendButtonAndTriggersFollowTheLoop();
    void textPastStoredMaxIsToldAsItGoesPast();
};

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
    QCOMPARE(pane.press(), SendPane::Press::StartLoop);
    pane.setLoopMode(false);
    QCOMPARE(pane.press(), SendPane::Press::SendOnce);
}

void TestSendPane::textPastStoredMaxIsToldAsItGoesPast()
{
    SendPane pane;
    QList<bool> told;
    for (const bool past : {false, true, true, false, false, true})
        told << pane.setTextPastStoredMax(past);
    QCOMPARE(told, (QList<bool>{false, true, false, false, false, true}));
}

QTEST_GUILESS_MAIN(TestSendPane)
#include "tst_sendpane.moc"
