// The serial link without a window, through a pseudo-terminal: an open applies the settings and starts
// the readers, a refused one starts nothing, a lost device is reported while the port stays open for
// its owner to close, and closing is prompt.
#include "ptypair.h"

#include "serial/linkcontrol.h"

#include <QElapsedTimer>
#include <QtTest>

#include <memory>

#include <termios.h>

class TestLinkControl : public QObject
{
    Q_OBJECT

private slots:
    void openAppliesTheSettingsAndReads();
    void refusedOpenStartsNothing_data();
    void refusedOpenStartsNothing();
    void lostDeviceIsReportedAndClosedByItsOwner();
    void closingWhileAReadWaitsIsPrompt();
};

void TestLinkControl::openAppliesTheSettingsAndReads()
{
    PtyPair pty;
    LinkControl link;
    QObject context;
    QByteArray received;
    connect(&link.reader(), &ReaderThread::read, &context,
            [&received](const RxChunk &chunk) { received += chunk.data; });
    link.open({pty.slavePath(), QStringLiteral("57600"), 8, 2, 'N', true, false});
    QVERIFY(link.isOpen());
    QCOMPARE(link.port().baudRate(), 57600);
    termios tio;
    QCOMPARE(tcgetattr(pty.slaveFd(), &tio), 0);
    QVERIFY(tio.c_cflag & CSTOPB);
    QVERIFY(tio.c_cflag & CRTSCTS);
    QCOMPARE(link.reconnect().openedPath(), pty.slavePath());
    LinesView lines = link.lines().view();
    QCOMPARE(lines.note, QStringLiteral("no modem lines on this device"));
    QVERIFY(!lines.dtrEnabled);
    QVERIFY(lines.breakEnabled);

    QVERIFY(pty.write("ping"));
    QTRY_COMPARE(received, QByteArray("ping"));

    link.setRtsCts(false);
    QVERIFY(!link.port().rtsCts());
    QCOMPARE(tcgetattr(pty.slaveFd(), &tio), 0);
    QVERIFY(!(tio.c_cflag & CRTSCTS));
    link.close();
    QVERIFY(!link.isOpen());
    QVERIFY(link.reader().isFinished());
    lines = link.lines().view();
    QVERIFY(lines.note.isEmpty());
    QVERIFY(lines.dtrEnabled); // closed: the choice for the next open
    QVERIFY(!lines.breakEnabled);
    link.close(); // closing a closed link does nothing
    QVERIFY(!link.isOpen());
}

void TestLinkControl::refusedOpenStartsNothing_data()
{
    QTest::addColumn<bool>("held"); // held by another opener, else missing
    QTest::newRow("missing device") << false;
    QTest::newRow("held by another opener") << true;
}

void TestLinkControl::refusedOpenStartsNothing()
{
    QFETCH(bool, held);
    PtyPair pty;
    SerialPort other;
    QString port = QStringLiteral("/dev/kolvane-no-such-port");
    if (held) {
        port = pty.slavePath();
        other.setPortName(port);
        other.open();
    }
    LinkControl link;
    QVERIFY_EXCEPTION_THROWN(link.open({port, QStringLiteral("9600")}), Failure);
    QVERIFY(!link.isOpen());
    QVERIFY(!link.reader().isRunning());
    QVERIFY(link.reconnect().openedPath().isEmpty()); // nothing to wait for after a loss
    QVERIFY(!link.lines().view().breakEnabled);
}

// The receiver posts the failure; the port stays open until its owner closes it, as the window does after
// it has shown the failure.
void TestLinkControl::lostDeviceIsReportedAndClosedByItsOwner()
{
    auto pty = std::make_unique<PtyPair>();
    LinkControl link;
    QObject context;
    QString failure;
    connect(&link.reader(), &ReaderThread::exception, &context,
            [&failure](const QString &message) { failure = message; });
    link.open({pty->slavePath(), QStringLiteral("9600")});
    pty->closeMaster();
    QTRY_VERIFY_WITH_TIMEOUT(!failure.isEmpty(), 5000);
    QVERIFY(link.isOpen());
    link.close();
    QVERIFY(!link.isOpen());
}

void TestLinkControl::closingWhileAReadWaitsIsPrompt()
{
    PtyPair pty;
    LinkControl link;
    link.open({pty.slavePath(), QStringLiteral("9600")});
    QTest::qWait(100); // the receiver now waits in its half-second read
    QElapsedTimer timer;
    timer.start();
    link.close();
    QVERIFY2(timer.elapsed() < 200, qPrintable(QString::number(timer.elapsed())));
    QVERIFY(!link.isOpen());
}

QTEST_GUILESS_MAIN(TestLinkControl)
#include "tst_linkcontrol.moc"
