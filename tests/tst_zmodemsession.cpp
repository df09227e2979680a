// tests/tst_zmodemsession.cpp — Kolvane's ZMODEM sender against its receiver over a fake line with a
// clock of its own: batches whole, a byte garbled anywhere mended by a resend, a line that goes dead, a
// cancel from either side, a refused file, and what follows the session given back.
#include "tests/transferhost.h"
#include "transfer/zmodem.h"
#include "transfer/zmodemframe.h"

#include <QtTest>

#include <QTemporaryDir>

#include <functional>

class TestZmodemSession : public QObject
{
    Q_OBJECT
private slots:
    void batchesArriveWhole_data();
    void batchesArriveWhole();
    void garbledByteIsMended_data();
    void garbledByteIsMended();
    void noisyLineStillDeliversWhole();
    void deadLineEndsBothSides();
    void cancelEndsTheOtherSide_data();
    void cancelEndsTheOtherSide();
    void refusedFileEndsTheSession();
    void bytesAfterTheSessionAreGivenBack();
};

namespace
{

const ZmodemTimeouts shortWaits{500, 4, 200};
using State = TransferEngine::State;

// A sender and a receiver joined by a line that carries `rate` bytes each way per millisecond of the
// session's clock. A fault sees each byte with its offset in its direction and may change it or drop it
// (returning false).
struct Session {
    using Fault = std::function<bool(bool toReceiver, qint64 offset, char &byte)>;

    QTemporaryDir folder;
    TestTransferHost senderHost;
    TestTransferHost receiverHost{folder.path()};
    std::unique_ptr<TransferEngine> sender;
    std::unique_ptr<TransferEngine> receiver;
    Fault fault = [](bool, qint64, char &) { return true; };
    qint64 now = 0;
    qint64 carried[2] = {0, 0};
    int rate = 1000;

    explicit Session(std::vector<TransferSource> files, const ZmodemTimeouts &timeouts = {})
        : sender(makeZmodemSender(senderHost, std::move(files), timeouts)),
          receiver(makeZmodemReceiver(receiverHost, timeouts))
    {
    }

    bool running() const { return sender->state() == State::Running || receiver->state() == State::Running; }

    void carry(TestTransferHost &from, TransferEngine &to, bool toReceiver)
    {
        QByteArray bytes;
        for (char c : from.take(rate))
            if (fault(toReceiver, carried[toReceiver]++, c))
                bytes += c;
        if (!bytes.isEmpty() && to.state() == State::Running)
            to.received(bytes.constData(), bytes.size(), now);
    }

    // Runs until both ends stop or the clock reaches limitMs; `during` runs every millisecond.
    void run(
        qint64 limitMs, const std::function<void()> &during = [] {})
    {
        receiver->start(now);
        sender->start(now);
        while (running() && now < limitMs) {
            ++now;
            carry(senderHost, *receiver, true);
            carry(receiverHost, *sender, false);
            sender->tick(now);
            receiver->tick(now);
            during();
        }
        // The last words of the one that ended first still reach the other.
        for (int i = 0; i < 10; ++i) {
            carry(senderHost, *receiver, true);
            carry(receiverHost, *sender, false);
        }
    }

    QByteArray received(const QString &name) const
    {
        QFile file(folder.filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
    }
};

} // namespace

void TestZmodemSession::batchesArriveWhole_data()
{
    QTest::addColumn<QList<int>>("sizes");
    QTest::newRow("empty file") << QList<int>{0};
    QTest::newRow("one byte") << QList<int>{1};
    QTest::newRow("1 MiB") << QList<int>{1 << 20};
    QTest::newRow("batch with an empty file") << QList<int>{1025, 0, 70000};
    QTest::newRow("no files") << QList<int>{};
}

void TestZmodemSession::batchesArriveWhole()
{
    QFETCH(QList<int>, sizes);
    std::vector<TransferSource> files;
    for (int i = 0; i < sizes.size(); ++i)
        files.push_back(memorySource(QStringLiteral("f%1").arg(i), testBytes(sizes[i], quint32(i))));
    Session session(std::move(files));
    session.run(600000);

    QCOMPARE(session.sender->state(), State::Done);
    QCOMPARE(session.receiver->state(), State::Done);
    QCOMPARE(session.receiverHost.done.size(), size_t(sizes.size()));
    QCOMPARE(session.senderHost.done.size(), size_t(sizes.size()));
    for (int i = 0; i < sizes.size(); ++i) {
        QCOMPARE(session.receiverHost.offered[size_t(i)],
                 std::make_pair(QStringLiteral("f%1").arg(i), qint64(sizes[i])));
        QVERIFY(session.received(QStringLiteral("f%1").arg(i)) == testBytes(sizes[i], quint32(i)));
    }
    // Streamed a piece at a time: the queue never holds much of a file.
    QVERIFY2(session.senderHost.mostQueued < 4096,
             qPrintable(QString::number(session.senderHost.mostQueued)));
}

void TestZmodemSession::garbledByteIsMended_data()
{
    using namespace zmodem;
    QTest::addColumn<bool>("toReceiver");
    QTest::addColumn<QByteArray>("marker"); // where in a clean session's bytes
    QTest::addColumn<bool>("last");         // its last occurrence, else its first
    QTest::addColumn<int>("after");         // and how far after it
    QTest::addColumn<bool>("drop");
    const QByteArray zrinit = hexHeader(Header::flags(ZRINIT, CANFDX | CANOVIO | CANFC32));
    QTest::newRow("ZRQINIT") << true << hexHeader(Header::at(ZRQINIT, 0)) << false << 6 << false;
    QTest::newRow("ZFILE") << true
                           << QByteArray("*\x18"
                                         "C\x04")
                           << false << 3 << false;
    QTest::newRow("file's name and size") << true << QByteArray("file") << false << 6 << false;
    QTest::newRow("first data") << true
                                << QByteArray("*\x18"
                                              "C\x0a")
                                << false << 40 << false;
    QTest::newRow("data far in") << true
                                 << QByteArray("*\x18"
                                               "C\x0a")
                                 << false << 150000 << false;
    QTest::newRow("data lost far in") << true
                                      << QByteArray("*\x18"
                                                    "C\x0a")
                                      << false << 150000 << true;
    QTest::newRow("ZEOF") << true
                          << QByteArray("*\x18"
                                        "C\x0b")
                          << true << 3 << false;
    QTest::newRow("ZFIN") << true << hexHeader(Header::at(ZFIN, 0)) << true << 6 << false;
    QTest::newRow("ZRINIT") << false << zrinit << false << 6 << false;
    QTest::newRow("ZRPOS") << false
                           << QByteArray("**\x18"
                                         "B09")
                           << false << 8 << false;
    QTest::newRow("ZACK") << false
                          << QByteArray("**\x18"
                                        "B03")
                          << false << 8 << false;
    QTest::newRow("ZRINIT after ZEOF") << false << zrinit << true << 8 << false;
    QTest::newRow("answering ZFIN") << false << hexHeader(Header::at(ZFIN, 0)) << true << 8 << false;
}

// One byte garbled or lost in either direction, wherever it is: the file still arrives whole.
void TestZmodemSession::garbledByteIsMended()
{
    QFETCH(bool, toReceiver);
    QFETCH(QByteArray, marker);
    QFETCH(bool, last);
    QFETCH(int, after);
    QFETCH(bool, drop);
    const QByteArray bytes = testBytes(200000);
    QByteArray clean;
    {
        Session session({memorySource(QStringLiteral("file"), bytes)}, shortWaits);
        session.fault = [&](bool direction, qint64, char &c) {
            if (direction == toReceiver)
                clean += c;
            return true;
        };
        session.run(60000);
    }
    const int found = last ? clean.lastIndexOf(marker) : clean.indexOf(marker);
    QVERIFY(found >= 0);
    const qint64 offset = found + after;

    Session session({memorySource(QStringLiteral("file"), bytes)}, shortWaits);
    bool hit = false;
    session.fault = [&](bool direction, qint64 at, char &c) {
        if (direction != toReceiver || at != offset)
            return true;
        hit = true;
        c = char(c ^ 0x04);
        return !drop;
    };
    session.run(60000);

    QVERIFY(hit);
    QCOMPARE(session.receiver->state(), State::Done);
    QCOMPARE(session.sender->state(), State::Done);
    QVERIFY(session.received(QStringLiteral("file")) == bytes);
}

// A byte in 20000 garbled, either way: many resends, each from where the data went wrong.
void TestZmodemSession::noisyLineStillDeliversWhole()
{
    const QByteArray one = testBytes(1 << 20, 5);
    const QByteArray two = testBytes(100000, 6);
    Session session({memorySource(QStringLiteral("one"), one), memorySource(QStringLiteral("two"), two)},
                    shortWaits);
    quint32 seed = 99;
    int garbled = 0;
    session.fault = [&](bool, qint64, char &c) {
        seed = seed * 1103515245u + 12345u;
        if ((seed >> 8) % 20000 == 0) {
            c = char(c ^ 0x10);
            ++garbled;
        }
        return true;
    };
    session.run(600000);

    QVERIFY2(garbled > 30, qPrintable(QString::number(garbled)));
    QCOMPARE(session.receiver->state(), State::Done);
    QCOMPARE(session.sender->state(), State::Done);
    QVERIFY(session.received(QStringLiteral("one")) == one);
    QVERIFY(session.received(QStringLiteral("two")) == two);
}

// A line that carries nothing from some point on: each side ends by its waits.
void TestZmodemSession::deadLineEndsBothSides()
{
    Session session({memorySource(QStringLiteral("file"), testBytes(300000))}, shortWaits);
    session.rate = 20;
    session.fault = [&](bool, qint64, char &) { return session.now < 5000; };
    session.run(60000);

    QCOMPARE(session.sender->message(), QStringLiteral("the device stopped answering"));
    QCOMPARE(session.receiver->message(), QStringLiteral("the device stopped answering"));
    QCOMPARE(session.sender->state(), State::Failed);
    QCOMPARE(session.receiver->state(), State::Failed);
    // The sender learns it at its next query for a ZACK (32 KiB on, 1.6 s at this rate), and both end
    // after their waits: long before the whole file would have gone.
    QVERIFY2(session.now < 5000 + 1700 + 4 * 500 + 500, qPrintable(QString::number(session.now)));
}

void TestZmodemSession::cancelEndsTheOtherSide_data()
{
    QTest::addColumn<bool>("bySender");
    QTest::newRow("sender cancels") << true;
    QTest::newRow("receiver cancels") << false;
}

void TestZmodemSession::cancelEndsTheOtherSide()
{
    QFETCH(bool, bySender);
    Session session({memorySource(QStringLiteral("file"), testBytes(300000))});
    session.rate = 100;
    session.run(60000, [&] {
        if (session.receiverHost.lastProgress > 50000 && session.sender->state() == State::Running &&
            session.receiver->state() == State::Running)
            (bySender ? session.sender : session.receiver)->cancel();
    });

    TransferEngine &canceller = bySender ? *session.sender : *session.receiver;
    TransferEngine &other = bySender ? *session.receiver : *session.sender;
    QCOMPARE(canceller.state(), State::Cancelled);
    QCOMPARE(other.message(), QStringLiteral("cancelled by the device"));
    QCOMPARE(other.state(), State::Failed);
    QVERIFY(session.now < 10000);
}

void TestZmodemSession::refusedFileEndsTheSession()
{
    Session session({memorySource(QStringLiteral("file"), testBytes(3000))});
    session.receiverHost.refuse = true;
    session.run(60000);

    QCOMPARE(session.receiver->message(), QStringLiteral("the file was refused"));
    QCOMPARE(session.receiver->state(), State::Failed);
    QCOMPARE(session.sender->message(), QStringLiteral("cancelled by the device"));
    QCOMPARE(session.receiverHost.offered.size(), size_t(1));
}

// The device's shell prompt after the session goes back to the log, without ZMODEM's "OO" or a header's
// line end before it.
void TestZmodemSession::bytesAfterTheSessionAreGivenBack()
{
    Session session({memorySource(QStringLiteral("file"), testBytes(10))});
    bool prompted = false;
    session.run(60000, [&] {
        if (session.sender->state() == State::Done && !prompted) {
            session.senderHost.write("$ ");
            prompted = true;
        }
    });
    QCOMPARE(session.receiver->state(), State::Done);
    QCOMPARE(session.receiver->takeLeftover(), QByteArray("$ "));
    QCOMPARE(session.sender->takeLeftover(), QByteArray());
}

QTEST_GUILESS_MAIN(TestZmodemSession)
#include "tst_zmodemsession.moc"
