// tests/tst_zmodemlrzsz.cpp — Kolvane's ZMODEM against lrzsz's sz and rz on a pseudo-terminal: files of
// every size that matters both ways and a batch, a start from the header the sniffer found, lrzsz's options
// that take other paths of the protocol (escaped controls, CRC errors, windows, 8 KiB subpackets), a cancel
// from either side, and a device that stops.
#include "tests/lrzszpeer.h"
#include "tests/pacedline.h"
#include "transfer/zmodem.h"
#include "transfer/zmodemsniffer.h"

#include <QtTest>

#include <QTemporaryDir>

class TestZmodemLrzsz : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this before the other slots, and a skip here skips the whole class.
    void initTestCase();
    void sendsToRz_data();
    void sendsToRz();
    void receivesFromSz_data();
    void receivesFromSz();
    void startsFromWhatTheDeviceSends_data();
    void startsFromWhatTheDeviceSends();
    void lrzszOptions_data();
    void lrzszOptions();
    void cancelEndsTheDeviceToo_data();
    void cancelEndsTheDeviceToo();
    void deviceCancels_data();
    void deviceCancels();
    void deviceThatStopsAnsweringEndsTheTransfer_data();
    void deviceThatStopsAnsweringEndsTheTransfer();
};

namespace
{

// For the tests in which the engine has to give up by itself, so that they end soon after the peer
// falls silent.
const ZmodemTimeouts shortWaits{300, 3, 300};

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A missing file must not look like an empty one, or the 0 B row would pass with nothing
    // received.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// The checks return from this helper, not from its caller: by default a failure marks the test as
// failed while the caller goes on. The file is closed on return, before a peer is started to read
// it.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

QString sideName(bool send)
{
    return send ? QStringLiteral("to rz") : QStringLiteral("from sz");
}

} // namespace

void TestZmodemLrzsz::initTestCase()
{
    if (QStandardPaths::findExecutable(QStringLiteral("rz")).isEmpty())
        QSKIP("lrzsz is not installed (scripts/deps.sh installs it)");
}

void TestZmodemLrzsz::sendsToRz_data()
{
    // One file per number, so a list of two makes a batch within one session.
    QTest::addColumn<QList<int>>("sizes");
    QTest::newRow("0 B") << QList<int>{0};
    QTest::newRow("1 B") << QList<int>{1};
    QTest::newRow("128 B") << QList<int>{128};
    QTest::newRow("1 KiB") << QList<int>{1024};
    QTest::newRow("1 MiB") << QList<int>{1 << 20};
    QTest::newRow("batch of two") << QList<int>{3000, 70000};
}

void TestZmodemLrzsz::sendsToRz()
{
    QFETCH(QList<int>, sizes);
    QTemporaryDir device;
    PtyPair pty;
    QVERIFY(pty.isValid());
    std::vector<TransferSource> files;
    // The seed depends on the index, so files of a batch differ in content as well as in size and
    // a mix-up would show.
    for (int i = 0; i < sizes.size(); ++i)
        files.push_back(
            memorySource(QStringLiteral("file%1.bin").arg(i), testBytes(sizes[i], quint32(i + 7))));
    // rz writes into the folder it is given here, which is where the files are looked for
    // afterwards. Its -y lets it overwrite.
    LrzszPeer rz(pty, QStringLiteral("rz"), {QStringLiteral("-b"), QStringLiteral("-y")}, device.path());
    QVERIFY(rz.started());

    TestTransferHost host;
    auto engine = makeZmodemSender(host, files);
    PtyLine line{pty.masterFd()};
    driveTransfer(line, *engine, host, 60000);

    QCOMPARE(engine->state(), TransferEngine::State::Done);
    // The engine being done is not enough: rz must also leave by itself and with exit code 0,
    // which shows that it too saw the session closed properly.
    QVERIFY(rz.ended(pty, 5000));
    QCOMPARE(rz.exitCode(), 0);
    QCOMPARE(host.done.size(), size_t(sizes.size()));
    for (int i = 0; i < sizes.size(); ++i) {
        QCOMPARE(host.done[size_t(i)], std::make_pair(QStringLiteral("file%1.bin").arg(i), qint64(sizes[i])));
        QVERIFY(readFile(device.filePath(QStringLiteral("file%1.bin").arg(i))) ==
                testBytes(sizes[i], quint32(i + 7)));
    }
    // Even the 1 MiB file must pass through in small pieces, with fewer than 4096 bytes waiting at
    // the fullest moment.
    QVERIFY2(host.mostQueued < 4096, qPrintable(QString::number(host.mostQueued)));
}

void TestZmodemLrzsz::receivesFromSz_data()
{
    // The same sizes serve both directions, so a row added there is tested here as well.
    sendsToRz_data();
}

void TestZmodemLrzsz::receivesFromSz()
{
    QFETCH(QList<int>, sizes);
    // Two folders are needed because the names are the same on both sides: sz reads from device
    // and the engine saves into folder.
    QTemporaryDir device;
    QTemporaryDir folder;
    PtyPair pty;
    QVERIFY(pty.isValid());
    QStringList args{QStringLiteral("-b")};
    for (int i = 0; i < sizes.size(); ++i) {
        const QString name = QStringLiteral("file%1.bin").arg(i);
        writeFile(device.filePath(name), testBytes(sizes[i], quint32(i + 3)));
        // The names are relative, so sz has to run in the device folder to find them.
        args << name;
    }
    LrzszPeer sz(pty, QStringLiteral("sz"), args, device.path());
    QVERIFY(sz.started());

    TestTransferHost host(folder.path());
    auto engine = makeZmodemReceiver(host);
    PtyLine line{pty.masterFd()};
    driveTransfer(line, *engine, host, 60000);

    QCOMPARE(engine->state(), TransferEngine::State::Done);
    // Whatever sz sends to close the session belongs to the protocol and must not be handed back
    // as terminal output.
    QCOMPARE(engine->takeLeftover(), QByteArray());
    QVERIFY(sz.ended(pty, 5000));
    QCOMPARE(sz.exitCode(), 0);
    QCOMPARE(host.done.size(), size_t(sizes.size()));
    for (int i = 0; i < sizes.size(); ++i) {
        const QString name = QStringLiteral("file%1.bin").arg(i);
        // What was offered carries the bare name and the size sz announced, while done, below,
        // carries the full path of the saved file.
        QCOMPARE(host.offered[size_t(i)], std::make_pair(name, qint64(sizes[i])));
        QCOMPARE(host.done[size_t(i)], std::make_pair(folder.filePath(name), qint64(sizes[i])));
        QVERIFY(readFile(folder.filePath(name)) == testBytes(sizes[i], quint32(i + 3)));
    }
}

void TestZmodemLrzsz::startsFromWhatTheDeviceSends_data()
{
    QTest::addColumn<bool>("send");
    QTest::newRow("rz started: a send") << true;
    QTest::newRow("sz started: a receive") << false;
}

// lrzsz started on the device: the sniffer finds its first header in what came, and the engine it
// starts is fed that header and the rest of the chunk, as the window does on auto-start.
void TestZmodemLrzsz::startsFromWhatTheDeviceSends()
{
    QFETCH(bool, send);
    QTemporaryDir device;
    QTemporaryDir folder;
    PtyPair pty;
    const QByteArray bytes = testBytes(5000, 13);
    writeFile(device.filePath(QStringLiteral("file.bin")), bytes);
    // Either way the result lands in folder: rz runs there, and when sz sends, the host saves
    // there. One final check therefore serves both rows.
    LrzszPeer peer(pty, send ? QStringLiteral("rz") : QStringLiteral("sz"),
                   send ? QStringList{QStringLiteral("-b"), QStringLiteral("-y")}
                        : QStringList{QStringLiteral("-b"), QStringLiteral("file.bin")},
                   send ? folder.path() : device.path());
    QVERIFY(peer.started());

    ZmodemSniffer sniffer;
    ZmodemSniffer::Start start = ZmodemSniffer::Start::None;
    QByteArray first;
    QElapsedTimer clock;
    clock.start();
    // The sniffer keeps its state between passes, so the opening may arrive in pieces. After five
    // seconds the loop gives up and the comparison below fails, rather than the test hanging on a
    // silent peer.
    while (start == ZmodemSniffer::Start::None && clock.elapsed() < 5000) {
        const QByteArray chunk = pty.readExactly(1, 100);
        start = sniffer.feed(chunk.constData(), chunk.size());
        // The opening may lie in chunks already gone, so header() supplies it and mid() adds what
        // followed it in this chunk. If the chunk is just the digit 1 that completes B01, at is 1,
        // mid() is empty, and the remaining digits reach the engine over the line.
        if (start != ZmodemSniffer::Start::None)
            first = ZmodemSniffer::header(start) + chunk.mid(int(sniffer.at()));
    }
    QCOMPARE(int(start),
             int(send ? ZmodemSniffer::Start::DeviceReceives : ZmodemSniffer::Start::DeviceSends));

    TestTransferHost host(folder.path());
    auto engine = send ? makeZmodemSender(host, {memorySource(QStringLiteral("file.bin"), bytes)})
                       : makeZmodemReceiver(host);
    PtyLine line{pty.masterFd()};
    bool fed = false;
    driveTransfer(line, *engine, host, 30000, [&](qint64 ms) {
        // The callback runs repeatedly, but these bytes came off the line once. A second feeding
        // would show the engine a header the peer did not repeat.
        if (!fed)
            engine->received(first.constData(), first.size(), ms);
        fed = true;
    });

    // Compared before the state, so that a failed run reports the engine's own words and not just
    // a state.
    QCOMPARE(engine->message(), QString());
    QCOMPARE(engine->state(), TransferEngine::State::Done);
    QVERIFY(peer.ended(pty, 5000));
    QVERIFY(readFile(folder.filePath(QStringLiteral("file.bin"))) == bytes);
}

void TestZmodemLrzsz::lrzszOptions_data()
{
    QTest::addColumn<bool>("send");
    QTest::addColumn<QStringList>("options");
    // What the engine writes shows the path taken: about 317 KB for the data alone, about 100 bytes
    // to receive it without ZACKs.
    QTest::addColumn<qint64>("leastWritten");
    // If the byte values are spread evenly, escaping 64 of 256 makes 307200 bytes about 384000,
    // while the usual 8 of 256 make about 316800. The limit lies between the two.
    QTest::newRow("rz asks for controls escaped")
        << true << QStringList{QStringLiteral("-e")} << qint64(370000);
    // Resent data is the one thing that lifts the total clearly above the plain 317 KB, so this
    // limit fails if no error was made and mended.
    QTest::newRow("rz makes CRC errors: resent from ZRPOS")
        << true << QStringList{QStringLiteral("--errors"), QStringLiteral("40000")} << qint64(330000);
    // A hex header takes about 20 bytes, so 5000 bytes stand for some 250 of them, far more than
    // opening and closing a session needs.
    QTest::newRow("sz with a window: ZACKs")
        << false << QStringList{QStringLiteral("-w"), QStringLiteral("4096")} << qint64(5000);
    // A limit of 0 asks nothing of the amount written: this row and the next are judged by the
    // file arriving whole.
    QTest::newRow("sz with 8 KiB subpackets")
        << false << QStringList{QStringLiteral("--start-8k")} << qint64(0);
    QTest::newRow("sz escaping controls") << false << QStringList{QStringLiteral("-e")} << qint64(0);
}

// The ways lrzsz can be told to work, each a path of the protocol: 300 KiB arrive whole.
void TestZmodemLrzsz::lrzszOptions()
{
    QFETCH(bool, send);
    QFETCH(QStringList, options);
    QFETCH(qint64, leastWritten);
    QTemporaryDir device;
    QTemporaryDir folder;
    PtyPair pty;
    const QByteArray bytes = testBytes(300 * 1024, 11);
    writeFile(device.filePath(QStringLiteral("file.bin")), bytes);
    // The row's options go between -b and the last argument, which is the file name for sz and -y
    // for rz.
    LrzszPeer peer(pty, send ? QStringLiteral("rz") : QStringLiteral("sz"),
                   QStringList{QStringLiteral("-b")} + options +
                       (send ? QStringList{QStringLiteral("-y")} : QStringList{QStringLiteral("file.bin")}),
                   send ? folder.path() : device.path());
    QVERIFY(peer.started());
    TestTransferHost host(folder.path());
    auto engine = send ? makeZmodemSender(host, {memorySource(QStringLiteral("file.bin"), bytes)})
                       : makeZmodemReceiver(host);
    PtyLine line{pty.masterFd()};
    driveTransfer(line, *engine, host, 60000);

    QCOMPARE(engine->message(), QString());
    QCOMPARE(engine->state(), TransferEngine::State::Done);
    QVERIFY(peer.ended(pty, 5000));
    QCOMPARE(peer.exitCode(), 0);
    QVERIFY(readFile(folder.filePath(QStringLiteral("file.bin"))) == bytes);
    // Without this check a row could pass although lrzsz had ignored the option and taken the
    // ordinary path.
    QVERIFY2(host.written >= leastWritten, qPrintable(QString::number(host.written)));
}

void TestZmodemLrzsz::cancelEndsTheDeviceToo_data()
{
    // This table also serves deviceCancels and deviceThatStopsAnsweringEndsTheTransfer, which
    // fetch the same column.
    QTest::addColumn<bool>("send");
    QTest::newRow("sending to rz") << true;
    QTest::newRow("receiving from sz") << false;
}

// The user's cancel in the middle of a file: the engine writes ZMODEM's abort, and lrzsz ends on it.
void TestZmodemLrzsz::cancelEndsTheDeviceToo()
{
    QFETCH(bool, send);
    QTemporaryDir device;
    QTemporaryDir folder;
    PtyPair pty;
    writeFile(device.filePath(QStringLiteral("big.bin")), testBytes(4 << 20));
    LrzszPeer peer(pty, send ? QStringLiteral("rz") : QStringLiteral("sz"),
                   send ? QStringList{QStringLiteral("-b"), QStringLiteral("-y")}
                        : QStringList{QStringLiteral("-b"), QStringLiteral("big.bin")},
                   send ? folder.path() : device.path());
    QVERIFY(peer.started());
    TestTransferHost host(folder.path());
    auto engine = send ? makeZmodemSender(host, {memorySource(QStringLiteral("big.bin"), testBytes(4 << 20))})
                       : makeZmodemReceiver(host);
    PtyLine line{pty.masterFd()};
    driveTransfer(line, *engine, host, 30000, [&](qint64) {
        // Progress beyond 100000 of 4194304 bytes means data is really flowing and the end is far
        // off. The condition stays true afterwards, so cancel() may be called again and must leave
        // the state at Cancelled.
        if (host.lastProgress > 100000)
            engine->cancel();
    });

    QCOMPARE(engine->state(), TransferEngine::State::Cancelled);
    QVERIFY2(peer.ended(pty, 5000), qPrintable(sideName(send)));
    // The exit code shows that lrzsz took the abort for a failure and not for an ordinary end.
    QVERIFY(peer.exitCode() != 0);
}

void TestZmodemLrzsz::deviceCancels_data()
{
    cancelEndsTheDeviceToo_data();
}

// lrzsz ends the session with its own abort, CANs and backspaces, and the engine ends on them: rz
// because it finds the line too slow (--min-bps over two seconds), sz because CANs reach it from a third
// party on the line. sz, though, often ends on them without a word; the engine then ends by its waits.
void TestZmodemLrzsz::deviceCancels()
{
    QFETCH(bool, send);
    QTemporaryDir device;
    QTemporaryDir folder;
    PtyPair pty;
    // Large enough that the slowed line is still busy when rz's two seconds of measuring are over.
    const QByteArray bytes = testBytes(16 << 20);
    TestTransferHost host(folder.path());
    // Declared outside the branches because the state is checked after both, and after host, so
    // that the engine is destroyed before the host it was made with.
    std::unique_ptr<TransferEngine> engine;
    if (send) {
        LrzszPeer rz(pty, QStringLiteral("rz"),
                     {QStringLiteral("-b"), QStringLiteral("-y"), QStringLiteral("--min-bps"),
                      QStringLiteral("2000000000"), QStringLiteral("--min-bps-time"), QStringLiteral("2")},
                     folder.path());
        QVERIFY(rz.started());
        engine = makeZmodemSender(host, {memorySource(QStringLiteral("big.bin"), bytes)});
        // The pacing is what makes rz give up; the rate it demands is far above what this line
        // carries.
        PacedLine line(pty.masterFd(), 2 << 20);
        driveTransfer(line, *engine, host, 30000);
        QCOMPARE(engine->message(), QStringLiteral("cancelled by the device"));
    } else {
        writeFile(device.filePath(QStringLiteral("big.bin")), bytes);
        LrzszPeer sz(pty, QStringLiteral("sz"), {QStringLiteral("-b"), QStringLiteral("big.bin")},
                     device.path());
        QVERIFY(sz.started());
        engine = makeZmodemReceiver(host, shortWaits);
        PtyLine line{pty.masterFd()};
        bool interrupted = false;
        driveTransfer(line, *engine, host, 30000, [&](qint64) {
            // The flag takes the result of the write, so a write that fails is tried again at the
            // next call and one that succeeds is not repeated. Eight CANs are more than the five
            // that make an abort.
            if (host.lastProgress > 100000 && !interrupted)
                interrupted = pty.write(QByteArray(8, '\x18'));
        });
        QVERIFY(sz.ended(pty, 5000));
        // Both endings are right here, since it depends on sz whether its abort reaches the engine
        // before the waits run out.
        QVERIFY2(engine->message() == QStringLiteral("cancelled by the device") ||
                     engine->message() == QStringLiteral("the device stopped answering"),
                 qPrintable(engine->message()));
    }
    // Failed and not Cancelled, which is the state left by the engine's own cancel().
    QCOMPARE(engine->state(), TransferEngine::State::Failed);
    // Shows that the session broke off within the file and not after the last byte.
    QVERIFY(host.lastProgress < bytes.size());
}

void TestZmodemLrzsz::deviceThatStopsAnsweringEndsTheTransfer_data()
{
    cancelEndsTheDeviceToo_data();
}

void TestZmodemLrzsz::deviceThatStopsAnsweringEndsTheTransfer()
{
    QFETCH(bool, send);
    QTemporaryDir device;
    QTemporaryDir folder;
    PtyPair pty;
    writeFile(device.filePath(QStringLiteral("big.bin")), testBytes(4 << 20));
    LrzszPeer peer(pty, send ? QStringLiteral("rz") : QStringLiteral("sz"),
                   send ? QStringList{QStringLiteral("-b"), QStringLiteral("-y")}
                        : QStringList{QStringLiteral("-b"), QStringLiteral("big.bin")},
                   send ? folder.path() : device.path());
    QVERIFY(peer.started());
    TestTransferHost host(folder.path());
    auto engine = send ? makeZmodemSender(host, {memorySource(QStringLiteral("big.bin"), testBytes(4 << 20))},
                                          shortWaits)
                       : makeZmodemReceiver(host, shortWaits);
    PtyLine line{pty.masterFd()};
    // -1 means not stopped yet. It keeps the signal to a single one and the time of the stop from
    // being overwritten.
    qint64 stoppedAt = -1;
    qint64 endedAt = 0;
    driveTransfer(line, *engine, host, 30000, [&](qint64 ms) {
        if (host.lastProgress > 100000 && stoppedAt < 0) {
            // A stopped process stays alive and keeps its end of the terminal open. The line
            // therefore falls silent without closing, and the engine has nothing but its waits to
            // go by.
            peer.signal(SIGSTOP);
            stoppedAt = ms;
        }
        // Overwritten at each call, so after the run it holds the time of the last one. Stopped at
        // 400 and last called at 1900, the engine took 1500 ms to give up.
        endedAt = ms;
    });

    QCOMPARE(engine->message(), QStringLiteral("the device stopped answering"));
    QCOMPARE(engine->state(), TransferEngine::State::Failed);
    // Measured from the stop, so the time spent reaching 100000 bytes does not count against the
    // limit.
    QVERIFY2(endedAt - stoppedAt < 5000, qPrintable(QString::number(endedAt - stoppedAt)));
}

// Like the frame tests, this needs an event loop but no display.
QTEST_GUILESS_MAIN(TestZmodemLrzsz)
#include "tst_zmodemlrzsz.moc"
