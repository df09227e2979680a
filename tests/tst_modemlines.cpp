// Modem lines and break without a window: the panel's logic over a fake device (what is set at open,
// what RTS/CTS flow control takes over, how a refusal and a device without lines show), the watcher,
// and the real port on a pseudo-terminal, which has no modem lines and takes a break as a no-op.
#include "ptypair.h"

#include "serial/linescontrol.h"
#include "serial/modemwatch.h"
#include "serial/serialport.h"
#include "transmit/sendwriter.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

#include <atomic>

#include <poll.h>
#include <unistd.h>

namespace
{

// A device whose lines the test sets; it records what the port asks of it.
class FakeLines : public ModemLines
{
public:
    int lines() override { return _lines; }
    bool setLines(unsigned mask, bool on) override
    {
        calls << QStringLiteral("%1 %2").arg(mask == LINE_DTR ? "DTR" : "RTS", on ? "on" : "off");
        return !(mask & refused);
    }
    bool setBreak(bool) override { return true; }

    std::atomic<int> _lines{0}; // -1: no modem lines
    unsigned refused = 0;
    QStringList calls;
};

// A device whose driver reports changes: waitChange() sleeps until change() wakes it or a signal
// ends the sleep. set() alone changes the lines without a report.
class ReportingLines : public FakeLines
{
public:
    ReportingLines() { QVERIFY(pipe(_pipe) == 0); }
    ~ReportingLines() override
    {
        close(_pipe[0]);
        close(_pipe[1]);
    }
    int lines() override
    {
        ++reads;
        return _lines;
    }
    bool waitChange() override
    {
        pollfd report = {_pipe[0], POLLIN, 0};
        if (poll(&report, 1, -1) == 1) {
            char byte;
            return read(_pipe[0], &byte, 1) == 1;
        }
        return errno == EINTR;
    }
    void change(int lines)
    {
        _lines = lines;
        QVERIFY(write(_pipe[1], "c", 1) == 1);
    }
    std::atomic<int> reads{0};

private:
    int _pipe[2] = {-1, -1};
};

} // namespace

class TestModemLines : public QObject
{
    Q_OBJECT

private slots:
    void atOpen_data();
    void atOpen();
    void deviceWithoutLinesIsANoteNotAFault();
    void refusedToggleIsTakenBack();
    void flowControlOwnsRts();
    void inputsChangeTheView();
    void watcherPostsChangesAndStopsAtOnce();
    void watcherEndsWhenTheDeviceGoes();
    void watcherSleepsUntilTheDriverReports();
    void ptyHasNoModemLines();
    void sendsWaitBehindABreak();
    void cancelEndsABreakEarly();
};

void TestModemLines::atOpen_data()
{
    QTest::addColumn<bool>("dtr");
    QTest::addColumn<bool>("rts");
    QTest::addColumn<bool>("rtsCts");
    QTest::addColumn<QStringList>("calls");
    QTest::newRow("stored on, as the system sets them")
        << true << true << false << QStringList{"DTR on", "RTS on"};
    QTest::newRow("both off") << false << false << false << QStringList{"DTR off", "RTS off"};
    QTest::newRow("RTS/CTS leaves RTS alone") << false << false << true << QStringList{"DTR off"};
}

void TestModemLines::atOpen()
{
    QFETCH(bool, dtr);
    QFETCH(bool, rts);
    QFETCH(bool, rtsCts);
    QFETCH(QStringList, calls);
    FakeLines device;
    device._lines = LINE_CTS | LINE_DTR;
    LinesControl control(device);
    control.setDtr(dtr);
    control.setRts(rts);
    control.setRtsCts(rtsCts);
    QVERIFY(device.calls.isEmpty()); // while closed a toggle is only the choice for the next open
    QVERIFY(control.opened());
    QCOMPARE(device.calls, calls);
    const LinesView v = control.view();
    QCOMPARE(v.dtr, dtr);
    QCOMPARE(v.rts, rts);
    QVERIFY(v.dtrEnabled);
    QCOMPARE(v.rtsEnabled, !rtsCts);
    QVERIFY(v.inputsEnabled);
    QCOMPARE(v.inputs, unsigned(LINE_CTS)); // outputs are not lamps
    QVERIFY(v.breakEnabled);
    QVERIFY(v.note.isEmpty());
}

void TestModemLines::deviceWithoutLinesIsANoteNotAFault()
{
    FakeLines device;
    device._lines = -1;
    LinesControl control(device);
    QVERIFY(!control.opened());
    control.setDtr(false); // a toggle cannot reach the device; nothing is tried
    QVERIFY(device.calls.isEmpty());
    LinesView v = control.view();
    QCOMPARE(v.note, QStringLiteral("no modem lines on this device"));
    QVERIFY(!v.dtrEnabled && !v.rtsEnabled && !v.inputsEnabled);
    QVERIFY(v.breakEnabled);
    control.closed();
    v = control.view();
    QVERIFY(v.note.isEmpty());
    QVERIFY(v.dtrEnabled && v.rtsEnabled && !v.breakEnabled);
}

void TestModemLines::refusedToggleIsTakenBack()
{
    FakeLines device;
    LinesControl control(device);
    control.opened();
    device.refused = LINE_DTR;
    control.setDtr(false);
    QVERIFY(control.dtr());
    QCOMPARE(control.view().note, QStringLiteral("the device refused to set DTR off"));
    control.setRts(false); // the next action that works clears it
    QVERIFY(!control.rts());
    QVERIFY(control.view().note.isEmpty());
}

void TestModemLines::flowControlOwnsRts()
{
    FakeLines device;
    LinesControl control(device);
    control.setRtsCts(true);
    control.opened();
    device.calls.clear();
    control.setRts(false); // the toggle is disabled; were it reached, the driver's RTS is left alone
    QVERIFY(device.calls.isEmpty());
    control.setRtsCts(false);
    QCOMPARE(device.calls, QStringList{"RTS off"});
}

void TestModemLines::inputsChangeTheView()
{
    FakeLines device;
    LinesControl control(device);
    QVERIFY(!control.linesRead(LINE_CTS)); // closed: nothing shown
    control.opened();
    QVERIFY(control.linesRead(LINE_DSR | LINE_RI | LINE_RTS));
    QCOMPARE(control.view().inputs, unsigned(LINE_DSR | LINE_RI));
    QVERIFY(!control.linesRead(LINE_DSR | LINE_RI)); // an output's change is no change of the lamps
    QVERIFY(!control.linesRead(-1));
    QCOMPARE(control.view().inputs, unsigned(LINE_DSR | LINE_RI));
}

void TestModemLines::watcherPostsChangesAndStopsAtOnce()
{
    FakeLines device;
    device._lines = LINE_CTS;
    ModemWatch watch(device);
    QSignalSpy changed(&watch, &ModemWatch::changed);
    watch.start();
    QTRY_COMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toInt(), int(LINE_CTS));
    device._lines = LINE_CTS | LINE_DCD;
    QTRY_COMPARE(changed.count(), 2);
    QCOMPARE(changed.at(1).at(0).toInt(), int(LINE_CTS | LINE_DCD));
    QTest::qWait(3 * ModemWatch::WATCH_PERIOD_MS);
    QCOMPARE(changed.count(), 2); // no change, no post
    watch.join();
    QVERIFY(watch.isFinished());
    watch.start(); // a port opened again is watched again
    QTRY_COMPARE(changed.count(), 3);
}

void TestModemLines::watcherEndsWhenTheDeviceGoes()
{
    FakeLines device;
    ModemWatch watch(device);
    watch.start();
    device._lines = -1;
    QTRY_VERIFY(watch.isFinished());
}

// An idle device is not read again until its driver reports a change, or the recheck comes round for
// a change that fell between a reading and the next sleep. Stopping ends the sleep at once.
void TestModemLines::watcherSleepsUntilTheDriverReports()
{
    ReportingLines device;
    ModemWatch watch(device);
    QSignalSpy changed(&watch, &ModemWatch::changed);
    watch.start();
    QTRY_COMPARE(changed.count(), 1);
    QTest::qWait(10 * ModemWatch::WATCH_PERIOD_MS);
    QVERIFY2(device.reads <= 2, "an idle device is polled");
    device.change(LINE_DSR);
    QTRY_COMPARE(changed.count(), 2);
    QCOMPARE(changed.at(1).at(0).toInt(), int(LINE_DSR));
    device._lines = LINE_DSR | LINE_RI; // unreported
    QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 3, 3 * ModemWatch::RECHECK_MS);
    QCOMPARE(changed.at(2).at(0).toInt(), int(LINE_DSR | LINE_RI));

    QElapsedTimer clock;
    clock.start();
    watch.join();
    QVERIFY(watch.isFinished());
    QVERIFY2(clock.elapsed() < ModemWatch::RECHECK_MS / 2, "join waited for the recheck");
}

void TestModemLines::ptyHasNoModemLines()
{
    PtyPair pty;
    QVERIFY(pty.isValid());
    SerialPort port;
    QCOMPARE(port.lines(), -1);
    QVERIFY(!port.setBreak(true));
    port.setPortName(pty.slavePath());
    port.open();
    QCOMPARE(port.lines(), -1);
    QVERIFY(!port.setLines(LINE_DTR, true));
    QVERIFY(port.setBreak(true)); // a pseudo-terminal takes a break and does nothing with it
    QVERIFY(port.setBreak(false));
    LinesControl control(port);
    QVERIFY(!control.opened());
    QCOMPARE(control.view().note, QStringLiteral("no modem lines on this device"));
}

// A send given during a break is not written at once, nor lost: it goes out after the break.
void TestModemLines::sendsWaitBehindABreak()
{
    PtyPair pty;
    SerialPort port;
    port.setPortName(pty.slavePath());
    port.open();
    SendWriter writer(port);
    QSignalSpy breakDone(&writer, &SendWriter::breakDone);
    QSignalSpy finished(&writer, &SendWriter::finished);
    writer.sendBreak(300);
    QCOMPARE(writer.send(1, "during the break"), qsizetype(0));
    QVERIFY(writer.busy());
    QVERIFY(pty.readAll().isEmpty());
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(breakDone.count(), 1);
    QCOMPARE(breakDone.at(0).at(0).toString(), QString());
    QCOMPARE(finished.at(0).at(1).toBool(), false);
    QCOMPARE(pty.readExactly(16, 2000), QByteArray("during the break"));
}

void TestModemLines::cancelEndsABreakEarly()
{
    PtyPair pty;
    SerialPort port;
    port.setPortName(pty.slavePath());
    port.open();
    SendWriter writer(port);
    QSignalSpy breakDone(&writer, &SendWriter::breakDone);
    writer.sendBreak(5000);
    writer.sendBreak(5000); // queued behind: dropped by the cancel
    QTRY_VERIFY(writer.busy());
    QElapsedTimer timer;
    timer.start();
    writer.cancel();
    QVERIFY2(timer.elapsed() < 2000, "the closing port waited out the break");
    QTRY_COMPARE(breakDone.count(), 2);
    QVERIFY(!writer.busy());
}

QTEST_GUILESS_MAIN(TestModemLines)
#include "tst_modemlines.moc"
