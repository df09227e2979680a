// tests/tst_serialport.cpp — the termios port layer against a pseudo-terminal.
#include "serial/linesettings.h"
#include "serial/serialport.h"
#include "tests/ptypair.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QtTest>

#include <functional>
#include <future>
#include <sys/stat.h>

namespace
{

// Runs f on another thread; the future holds its failure message, empty when it returned normally.
template <typename F> std::future<QString> runAside(F f)
{
    // The explicit launch::async matters: a deferred task would not start by itself, and wait_for
    // would never report it ready. The lambda f is copied, but what it captures by reference must
    // outlive the future. The future's destructor blocks until the thread has ended, so a check
    // that fails and returns early still joins the thread before the older locals, port and pty,
    // are destroyed.
    return std::async(std::launch::async, [f]() {
        try {
            // An exception that is not a SerialError is stored in the future and thrown again by
            // get(), so it fails the test instead of passing for a message.
            f();
        } catch (const SerialError &e) {
            return e.message();
        }
        return QString();
    });
}

// The same on the calling thread: the message of a SerialError, or an empty string when f returned
// normally. Other exceptions pass through to the caller.
QString failureOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const SerialError &e) {
        return e.message();
    }
    return QString();
}

} // namespace

// QtTest runs the private slots as tests, apart from init, which it calls before each test and
// data row, and the _data slots, which supply the rows.
class TestSerialPort : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void openCloseReopen();
    void baudText_data();
    void baudText();
    void controlFlags_data();
    void controlFlags();
    void settingsWhileOpenReachTheDevice();
    void invalidValuesRefused();
    void stopBitsWithDataBits_data();
    void stopBitsWithDataBits();
    void dataBitsStayAtFiveUnderOneAndAHalfStopBits();
    void secondOpenerRefused();
    void openFailures_data();
    void openFailures();
    void permissionDenied();
    void readWaitsForTimeout();
    void cancelStopsPendingReadAndWait();
    void cancelBeforeReadStillStopsIt();
    void waitForBytesWakesWithTheFirstByte();
    void writeReachesDevice();
    void vanishingDeviceFails();
    void writeTimesOutWhenDeviceHoldsBack();
    void writerCountsAndCancelsExactly();

private:
    // Kept out of the slots so that QtTest does not take it for a test of its own.
    void fillOutputBuffer(SerialPort &port);
};

void TestSerialPort::init()
{
    // QSKIP inside init skips the test that was about to run, so a machine without
    // pseudo-terminals reports skips rather than failures.
    if (!PtyPair().isValid())
        QSKIP("no pseudo-terminals on this machine");
}

void TestSerialPort::openCloseReopen()
{
    // The pair is declared before the port, here and in the other tests, so the port is destroyed
    // first, while its device still exists.
    PtyPair pty;
    SerialPort port;
    QVERIFY(!port.isOpen());
    port.setPortName(pty.slavePath());
    port.open();
    QVERIFY(port.isOpen());
    port.close();
    QVERIFY(!port.isOpen());
    port.close(); // harmless twice
    port.open();
    QVERIFY(port.isOpen());
    // The name is set once and must survive both closes, since the second open() relies on it.
    QCOMPARE(port.portName(), pty.slavePath());
}

void TestSerialPort::baudText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("baud"); // 0: refused
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("letters") << "abc" << 0;
    QTest::newRow("zero") << "0" << 0;
    QTest::newRow("negative") << "-5" << 0;
    QTest::newRow("fraction") << "12.5" << 0;
    QTest::newRow("inner space") << "96 00" << 0;
    // Well above 2147483647, the largest value a 32-bit int holds, so it must be refused rather
    // than wrapped into some other rate.
    QTest::newRow("too large") << "99999999999" << 0;
    QTest::newRow("standard") << "9600" << 9600;
    // Must be read as decimal: taken as octal, 0115200 would come out as 39552.
    QTest::newRow("leading zero") << "0115200" << 115200;
    // Linux termios has no B constant for this rate, so it cannot be set through the usual table
    // of named speeds.
    QTest::newRow("non-standard") << "250000" << 250000;
}

// Checked while open: an accepted rate must be the one the tty uses, a refused one must change nothing.
void TestSerialPort::baudText()
{
    QFETCH(QString, text);
    QFETCH(int, baud);
    PtyPair pty;
    SerialPort port;
    port.setPortName(pty.slavePath());
    // 4800 is none of the accepted rates in the table, so an unchanged rate can be told from a
    // newly set one.
    port.setBaudRate(4800);
    port.open();
    const QString error = failureOf([&] { port.setBaudRate(text); });
    if (baud == 0) {
        QCOMPARE(error, QStringLiteral("Invalid baud rate: '%1'").arg(text));
        QCOMPARE(port.baudRate(), 4800);
        // The pair's own descriptor refers to the same tty, so it shows the rate the device really
        // has, whatever the port object reports.
        QCOMPARE(lineBaudRate(pty.slaveFd()), 4800);
    } else {
        QCOMPARE(error, QString());
        QCOMPARE(port.baudRate(), baud);
        QCOMPARE(lineBaudRate(pty.slaveFd()), baud);
    }
}

void TestSerialPort::controlFlags_data()
{
    QTest::addColumn<int>("dataBits");
    QTest::addColumn<char>("parity");
    QTest::addColumn<double>("stopBits");
    QTest::addColumn<bool>("rtsCts");
    QTest::addColumn<uint>("flags");
    // Parity N adds no flag, E adds PARENB, and O adds PARENB with PARODD. M and S are O and E
    // with CMSPAR added, which fixes the parity bit at 1 for mark and 0 for space.
    QTest::newRow("8N1") << 8 << 'N' << 1.0 << false << uint(CS8);
    QTest::newRow("7E1") << 7 << 'E' << 1.0 << false << uint(CS7 | PARENB);
    QTest::newRow("6O2") << 6 << 'O' << 2.0 << false << uint(CS6 | PARENB | PARODD | CSTOPB);
    QTest::newRow("5M1") << 5 << 'M' << 1.0 << false << uint(CS5 | PARENB | PARODD | CMSPAR);
    // termios has no flag for 1.5 stop bits. CSTOPB stands for both 1.5 and 2, and with CS5 the
    // usual serial hardware sends 1.5.
    QTest::newRow("5N1.5") << 5 << 'N' << 1.5 << false << uint(CS5 | CSTOPB);
    QTest::newRow("8S1 RTS/CTS") << 8 << 'S' << 1.0 << true << uint(CS8 | PARENB | CMSPAR | CRTSCTS);
}

void TestSerialPort::controlFlags()
{
    QFETCH(int, dataBits);
    QFETCH(char, parity);
    QFETCH(double, stopBits);
    QFETCH(bool, rtsCts);
    QFETCH(uint, flags);
    LineSettings s;
    s.dataBits = dataBits;
    s.parity = parity;
    s.stopBits = stopBits;
    s.rtsCts = rtsCts;
    // The whole value is compared, so a flag beyond these settings, such as CREAD or CLOCAL, would
    // fail the row if the function added it.
    QCOMPARE(lineControlFlags(s), flags);
}

// A pty takes every setting but forces 8 data bits and no parity; the rest must reach it.
void TestSerialPort::settingsWhileOpenReachTheDevice()
{
    PtyPair pty;
    SerialPort port;
    port.setPortName(pty.slavePath());
    port.open();
    port.setDataBits(7);
    port.setParity('M');
    port.setStopBits(2);
    port.setRtsCts(true);
    port.setXonXoff(true);
    // The pty does not keep 7 data bits or mark parity, so these two are checked on the port
    // object and the others on the tty.
    QCOMPARE(port.dataBits(), 7);
    QCOMPARE(port.parity(), 'M');
    termios tio;
    QCOMPARE(tcgetattr(pty.slaveFd(), &tio), 0);
    QVERIFY(tio.c_cflag & CSTOPB);
    QVERIFY(tio.c_cflag & CRTSCTS);
    QCOMPARE(tio.c_iflag & (IXON | IXOFF), tcflag_t(IXON | IXOFF));
    QCOMPARE(tio.c_lflag & (ICANON | ECHO | ISIG), tcflag_t(0)); // raw
    QCOMPARE(tio.c_oflag & OPOST, tcflag_t(0));

    // The second round goes back the other way: flags set before must also be cleared, which code
    // that merely ORs new flags into the old ones would miss.
    port.setParity('S');
    port.setStopBits(1);
    port.setXonXoff(false);
    QCOMPARE(tcgetattr(pty.slaveFd(), &tio), 0);
    QCOMPARE(tio.c_cflag & CSTOPB, tcflag_t(0));
    QCOMPARE(tio.c_iflag & (IXON | IXOFF), tcflag_t(0));
}

void TestSerialPort::invalidValuesRefused()
{
    SerialPort port;
    // Narrower than failureOf: it accepts SerialInvalidValue alone. Any other exception escapes
    // and fails the test.
    const auto refused = [](const std::function<void()> &f) {
        try {
            f();
        } catch (const SerialInvalidValue &) {
            return true;
        }
        return false;
    };
    // 4 and 9 lie just outside the accepted range of 5 to 8.
    QVERIFY(refused([&] { port.setDataBits(4); }));
    QVERIFY(refused([&] { port.setDataBits(9); }));
    QVERIFY(refused([&] { port.setParity('X'); }));
    // A zero byte is a case of its own: a strchr search through a string of valid letters would
    // find it as the terminator.
    QVERIFY(refused([&] { port.setParity('\0'); }));
    // 1.5 is refused here because the port holds its initial 8 data bits; with 5 it would be
    // accepted.
    QVERIFY(refused([&] { port.setStopBits(1.5); }));
    QVERIFY(refused([&] { port.setStopBits(3); }));
    // A refusal leaves the value held before.
    QCOMPARE(port.dataBits(), 8);
    QCOMPARE(port.parity(), 'N');
    QCOMPARE(port.stopBits(), 1.0);
}

void TestSerialPort::stopBitsWithDataBits_data()
{
    QTest::addColumn<int>("dataBits");
    QTest::addColumn<double>("stopBits");
    QTest::addColumn<QString>("error");
    const QString needsFive = QStringLiteral("1.5 stop bits need 5 data bits");
    QTest::newRow("5, 1.5") << 5 << 1.5 << QString();
    QTest::newRow("6, 1.5") << 6 << 1.5 << needsFive;
    QTest::newRow("7, 1.5") << 7 << 1.5 << needsFive;
    QTest::newRow("8, 1.5") << 8 << 1.5 << needsFive;
    // Accepted as 2, although on the line it gives the same flags as 1.5 with 5 data bits. The
    // port's own value is what keeps the two apart.
    QTest::newRow("5, 2") << 5 << 2.0 << QString();
    QTest::newRow("8, 2") << 8 << 2.0 << QString();
    QTest::newRow("5, 1") << 5 << 1.0 << QString();
    // The 5 data bits rule out the pairing as the cause, so 3 and 0 are refused for their own
    // value, with a different message.
    QTest::newRow("5, 3") << 5 << 3.0 << QStringLiteral("Not a valid stop bit size: 3");
    QTest::newRow("5, 0") << 5 << 0.0 << QStringLiteral("Not a valid stop bit size: 0");
}

// Chosen live on the open port and chosen before opening: an accepted value is on the line (CSTOPB for
// 1.5 and 2), a refused one leaves 1 stop bit on the port and on the line, with the reason.
void TestSerialPort::stopBitsWithDataBits()
{
    QFETCH(int, dataBits);
    QFETCH(double, stopBits);
    QFETCH(QString, error);
    for (const bool live : {true, false}) {
        PtyPair pty;
        SerialPort port;
        port.setPortName(pty.slavePath());
        if (live)
            port.open();
        // Data bits go first, because setStopBits judges 1.5 against the data bits held at that
        // moment.
        port.setDataBits(dataBits);
        // With the port still closed the refusal must come from the setter itself, not from the
        // later open() or from the device.
        QCOMPARE(failureOf([&] { port.setStopBits(stopBits); }), error);
        if (!live)
            port.open();
        // A new port holds 1 stop bit, and a refusal must leave that. For 6 and 1.5, held is 1.0
        // and CSTOPB must be clear; for 5 and 1.5, held is 1.5 and it must be set.
        const double held = error.isEmpty() ? stopBits : 1.0;
        QCOMPARE(port.stopBits(), held);
        QCOMPARE(port.dataBits(), dataBits);
        termios tio;
        QCOMPARE(tcgetattr(pty.slaveFd(), &tio), 0);
        QCOMPARE(bool(tio.c_cflag & CSTOPB), held != 1.0);
    }
}

// Leaving 5 data bits would make the line send 2 stop bits while the port claims 1.5.
void TestSerialPort::dataBitsStayAtFiveUnderOneAndAHalfStopBits()
{
    PtyPair pty;
    SerialPort port;
    port.setPortName(pty.slavePath());
    port.open();
    port.setDataBits(5);
    port.setStopBits(1.5);
    for (const int bits : {6, 7, 8}) {
        QCOMPARE(failureOf([&] { port.setDataBits(bits); }),
                 QStringLiteral("1.5 stop bits need 5 data bits"));
        QCOMPARE(port.dataBits(), 5);
        QCOMPARE(port.stopBits(), 1.5);
    }
    // The order counts: 8 data bits are accepted once 1.5 stop bits have been given up, and
    // refused before.
    port.setStopBits(1);
    port.setDataBits(8);
    QCOMPARE(port.dataBits(), 8);
}

void TestSerialPort::secondOpenerRefused()
{
    PtyPair pty;
    // Both ports live in one process, so a lock owned by the process, as fcntl record locks are,
    // would not keep the second one out.
    SerialPort first, second;
    first.setPortName(pty.slavePath());
    second.setPortName(pty.slavePath());
    first.open();
    const QString error = failureOf([&] { second.open(); });
    QVERIFY2(error.contains(QLatin1String("busy")), qPrintable(error));
    // The failed open() must leave the object closed and usable, since the same object opens the
    // device further down.
    QVERIFY(!second.isOpen());
    first.close();
    second.open(); // free again once the first lets go
    QVERIFY(second.isOpen());
}

void TestSerialPort::openFailures_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("missing") << "/dev/kolvane-no-such-port"
                             << "No such file or directory";
    QTest::newRow("regular file") << "<file>"
                                  << "not a serial device";
    QTest::newRow("no name") << ""
                             << "must be configured";
}

void TestSerialPort::openFailures()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QTemporaryFile file;
    if (path == QLatin1String("<file>")) {
        // The file must be opened first, as QTemporaryFile has no file name before that.
        QVERIFY(file.open());
        path = file.fileName();
    }
    SerialPort port;
    port.setPortName(path);
    const QString error = failureOf([&] { port.open(); });
    QVERIFY2(error.contains(expected), qPrintable(error));
    QVERIFY(error.contains(path));
    QVERIFY(!port.isOpen());
}

void TestSerialPort::permissionDenied()
{
    if (geteuid() == 0)
        QSKIP("root is not refused by file permissions");
    PtyPair pty;
    // Taking away all permission bits affects later opens, not the descriptors the pair already
    // holds.
    QCOMPARE(chmod(pty.slavePath().toLocal8Bit().constData(), 0), 0);
    SerialPort port;
    port.setPortName(pty.slavePath());
    const QString error = failureOf([&] { port.open(); });
    QVERIFY2(error.contains(QLatin1String("Permission denied")), qPrintable(error));
}

void TestSerialPort::readWaitsForTimeout()
{
    PtyPair pty;
    SerialPort port;
    port.setPortName(pty.slavePath());
    port.setReadTimeout(0.3);
    port.open();
    QElapsedTimer timer;

    timer.start();
    QCOMPARE(port.read(10), QByteArray());
    // The timeout is 300 ms; checking for 250 leaves room for timer rounding while still proving
    // that the read waited.
    QVERIFY(timer.elapsed() >= 250);

    QVERIFY(pty.write("abc"));
    timer.start();
    // Three of ten bytes are no failure: the read waits out its timeout for the rest and then
    // returns the part it has.
    QCOMPARE(port.read(10), QByteArray("abc")); // what arrived, after the timeout
    QVERIFY(timer.elapsed() >= 250);

    QVERIFY(pty.write("0123456789xyz"));
    // Waits until all 13 bytes have arrived. Otherwise the next read might start too early and
    // sleep, which would upset the time check.
    QTRY_COMPARE(port.bytesWaiting(), 13);
    timer.start();
    QCOMPARE(port.read(10), QByteArray("0123456789")); // all there: at once
    QVERIFY(timer.elapsed() < 250);
    // The 3 bytes beyond the 10 asked for must still be queued for the next read.
    QCOMPARE(port.read(3), QByteArray("xyz"));
}

void TestSerialPort::cancelStopsPendingReadAndWait()
{
    PtyPair pty;
    SerialPort port;
    port.setPortName(pty.slavePath());
    // The 10 s timeout is far above the 2 s limit below, so ending in time can only be the work of
    // the cancel.
    port.setReadTimeout(10);
    port.open();
    for (const bool inWait : {false, true}) {
        QElapsedTimer timer;
        timer.start();
        auto pending = runAside([&] {
            if (inWait)
                port.waitCancellable(10);
            else
                port.read(100);
        });
        // Gives the other thread time to enter its call, so that the cancel meets a sleeping one.
        QTest::qWait(100);
        port.cancelRead();
        QVERIFY(pending.wait_for(std::chrono::seconds(2)) == std::future_status::ready);
        // A cancelled read or wait returns normally; unlike a cancelled write, it throws nothing.
        QCOMPARE(pending.get(), QString());
        QVERIFY2(timer.elapsed() < 2000, inWait ? "wait" : "read");
    }
    QVERIFY(port.isOpen());
}

// A stop request may come just before the receiver enters its read; it must not be lost, and it cuts
// only that one read short.
void TestSerialPort::cancelBeforeReadStillStopsIt()
{
    PtyPair pty;
    SerialPort port;
    port.setPortName(pty.slavePath());
    port.setReadTimeout(10);
    port.open();
    port.cancelRead();
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(port.read(5), QByteArray());
    QVERIFY(timer.elapsed() < 2000);

    // The first read must have used up the request: this one has to sleep its full 0.3 s again.
    port.setReadTimeout(0.3);
    timer.start();
    port.read(5);
    QVERIFY(timer.elapsed() >= 250);
}

// The receiver's early wake: a byte ends the wait at once and stays to be read; a quiet port sleeps the
// whole time; a cancel ends it as it ends a read.
void TestSerialPort::waitForBytesWakesWithTheFirstByte()
{
    PtyPair pty;
    SerialPort port;
    port.setPortName(pty.slavePath());
    port.open();
    QElapsedTimer timer;

    timer.start();
    QVERIFY(!port.waitForBytes(0.3));
    QVERIFY(timer.elapsed() >= 250);

    timer.start();
    // Started directly rather than through runAside, because the bool result is needed. An
    // exception would come out of get().
    auto woken = std::async(std::launch::async, [&port] { return port.waitForBytes(10); });
    QTest::qWait(100);
    QVERIFY(pty.write("b"));
    QVERIFY(woken.wait_for(std::chrono::seconds(2)) == std::future_status::ready);
    QVERIFY(woken.get());
    QVERIFY(timer.elapsed() < 2000);
    // The wait must not take the byte out of the queue.
    QCOMPARE(port.bytesWaiting(), 1);
    QVERIFY(port.waitForBytes(10)); // a byte already waiting: no sleep at all
    QCOMPARE(port.read(1), QByteArray("b"));

    timer.start();
    auto cancelled = std::async(std::launch::async, [&port] { return port.waitForBytes(10); });
    QTest::qWait(100);
    port.cancelRead();
    QVERIFY(cancelled.wait_for(std::chrono::seconds(2)) == std::future_status::ready);
    // False stands for a timeout as well as a cancel; the elapsed time, far below 10 s, shows that
    // it was the cancel.
    QVERIFY(!cancelled.get());
    QVERIFY(timer.elapsed() < 2000);
    QVERIFY(port.isOpen());
}

void TestSerialPort::writeReachesDevice()
{
    PtyPair pty;
    SerialPort port;
    port.setPortName(pty.slavePath());
    port.open();
    QByteArray bytes;
    // As 7 is odd, i * 7 passes through all 256 byte values in 256 steps, and 3000 bytes repeat
    // that more than eleven times. Newlines, XON and XOFF are thus among the data, and any output
    // processing would show up as a difference.
    for (int i = 0; i < 3000; ++i)
        bytes.append(char(i * 7));
    port.write(bytes);
    QCOMPARE(pty.readExactly(bytes.size(), 5000), bytes);
}

void TestSerialPort::vanishingDeviceFails()
{
    PtyPair pty;
    SerialPort port;
    port.setPortName(pty.slavePath());
    port.setReadTimeout(10);
    port.open();
    auto pending = runAside([&] { port.read(10); });
    QTest::qWait(100);
    // Closing the master side hangs up the slave, which is how an unplugged device looks to the
    // port.
    pty.closeMaster();
    // A pending read ends with a failure, neither hanging until its timeout nor spinning.
    QVERIFY(pending.wait_for(std::chrono::seconds(2)) == std::future_status::ready);
    const QString readError = pending.get();
    QVERIFY2(readError.contains(QLatin1String("disconnected")), qPrintable(readError));

    // The loss is lasting: later calls must fail too instead of returning empty data or zero,
    // while close() must still work without throwing.
    QVERIFY(!failureOf([&] { port.read(1); }).isEmpty());
    QVERIFY(!failureOf([&] { port.bytesWaiting(); }).isEmpty());
    QVERIFY(!failureOf([&] { port.write("x"); }).isEmpty());
    port.close();
}

// Writes into the pty until the device side, which never reads, holds the data back.
void TestSerialPort::fillOutputBuffer(SerialPort &port)
{
    const QByteArray block(4096, 'f');
    // Gives up after 1000 blocks, about 4 MB, so a pty that never blocks ends in the QFAIL below
    // instead of an endless loop.
    for (int i = 0; i < 1000; ++i) {
        // Started anew for each block, so the limits below measure the failing write alone and not
        // the successful ones before it.
        QElapsedTimer timer;
        timer.start();
        const QString error = failureOf([&] { port.write(block); });
        if (error.isEmpty())
            continue;
        // The bound of one block at 115200 8N1 is 2 * 4096 * 10 / 115200 + 1 s = 1.71 s.
        QVERIFY2(error.contains(QLatin1String("Write timeout")), qPrintable(error));
        QVERIFY(timer.elapsed() >= 1600);
        QVERIFY(timer.elapsed() < 10000);
        return;
    }
    QFAIL("the pty never held the data back");
}

void TestSerialPort::writeTimesOutWhenDeviceHoldsBack()
{
    PtyPair pty;
    SerialPort port;
    port.setPortName(pty.slavePath());
    // fillOutputBuffer checks its times against the bound for 115200 baud, so the rate has to be
    // this one.
    port.setBaudRate(115200);
    port.open();
    fillOutputBuffer(port);
    // A failed check inside the helper returns from the helper alone, so the test has to stop
    // itself here.
    if (QTest::currentTestFailed())
        return;

    // A write whose bound is long (minutes at 1200 baud) still ends at once when cancelled.
    port.setBaudRate(1200);
    // The buffer is still full, so this write blocks. By the formula in fillOutputBuffer its bound
    // is 2 * 20000 * 10 / 1200 + 1 s, about 334 s, so it cannot time out during the test.
    auto pending = runAside([&] { port.write(QByteArray(20000, 'c')); });
    QTest::qWait(100);
    QElapsedTimer timer;
    timer.start();
    port.cancelWrite();
    QVERIFY(pending.wait_for(std::chrono::seconds(2)) == std::future_status::ready);
    const QString error = pending.get();
    // A cancelled write is reported as a failure, since part of the data may not have gone out.
    QVERIFY2(error.contains(QLatin1String("cancelled")), qPrintable(error));

    // Once the device reads again, writing works.
    pty.readExactly(1 << 20, 300);
    port.write("ok");
    QVERIFY(pty.readExactly(2, 2000).endsWith("ok"));
}

void TestSerialPort::writerCountsAndCancelsExactly()
{
    PtyPair pty;
    SerialPort port;
    port.setPortName(pty.slavePath());
    port.open();

    // A cancel whose wake-up the write drains as it starts still holds, through the stop flag.
    const std::atomic<bool> stop{true};
    qsizetype sent = 0;
    port.cancelWrite();
    const QString error = failureOf([&] { port.write("abc", &sent, &stop); });
    QVERIFY2(error.contains(QLatin1String("cancelled")), qPrintable(error));
    QCOMPARE(sent, qsizetype(0));
    // Confirms the count from the other end: nothing reached the device.
    QCOMPARE(pty.readExactly(1, 100), QByteArray());

    // Without waiting, what the device's buffer takes is written, and the count says exactly how much.
    const QByteArray big(1 << 20, 'w');
    // 1 MiB is more than the pty's buffer takes, so a partial count is certain as long as the call
    // does not wait.
    qsizetype taken = port.writeAvailable(big);
    QVERIFY(taken > 0 && taken < big.size());
    // The buffer is already full or nearly so; this call may add little or nothing, and the sum
    // must still match what arrives.
    taken += port.writeAvailable(big);
    QCOMPARE(pty.readExactly(int(taken), 2000).size(), int(taken));
    QCOMPARE(pty.readExactly(1, 100), QByteArray());

    // A write held back by the device and cut short counts the bytes that went out before the cancel.
    std::atomic<bool> cut{false};
    auto pending = runAside([&] { port.write(QByteArray(1 << 20, 'c'), &sent, &cut); });
    QTest::qWait(50);
    // The flag goes up before the wake-up, so a writer woken by cancelWrite finds it already set.
    cut = true;
    port.cancelWrite();
    QVERIFY(pending.wait_for(std::chrono::seconds(2)) == std::future_status::ready);
    QVERIFY(pending.get().contains(QLatin1String("cancelled")));
    // The other thread writes sent through a reference; reading it is in order here because get()
    // has returned.
    QVERIFY(sent > 0 && sent < (1 << 20));
    // Asks for more than was sent, so the size of the result is all that came through, and it must
    // equal the count.
    QCOMPARE(pty.readExactly(1 << 20, 300).size(), int(sent));
}

// No widgets are used, so a core application is enough; it supplies the event loop for qWait and
// QTRY_COMPARE.
QTEST_GUILESS_MAIN(TestSerialPort)
#include "tst_serialport.moc"
