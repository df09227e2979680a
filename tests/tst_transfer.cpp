// File transfers against lrzsz on the device side of a pseudo-terminal, run by the session without a
// window over the real port, reader and writer: every protocol sends to and receives from it files of
// 0 B to 1 MiB with every byte value; a cancel from either side ends both; a device that stops answering
// ends the transfer after the (shortened) timeouts; received files never overwrite one already there.
#include "tests/lrzszdevice.h"
#include "tests/ptypair.h"
#include "tests/transferfiles.h"

#include "serial/readerthread.h"
#include "serial/serialport.h"
#include "transfer/receivedname.h"
#include "transfer/transfersession.h"
#include "transfer/xmodem.h"
#include "transfer/zmodem.h"
#include "transmit/sendqueue.h"
#include "transmit/sendwriter.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace
{

// Used only by deviceThatStopsAnsweringEndsIt, which also computes its shortest allowed duration
// from them. The other tests start through startSend and startReceive, which take no timeouts.
const XmodemTimeouts FAST{3000, 500, 1000, 500, 2};
const ZmodemTimeouts ZFAST{1000, 2, 500};

// Defined by exclusion, so a protocol added to the enum counts as XMODEM until it is named here.
bool isXmodem(TransferProtocol protocol)
{
    return protocol != TransferProtocol::Ymodem && protocol != TransferProtocol::Zmodem;
}

// The lrzsz program and its arguments that receive by the protocol into its folder.
QStringList peerReceiving(TransferProtocol protocol)
{
    // There is no default, which lets the compiler warn of an enumerator without a case. The empty
    // list after the switch must not reach the tests, as they take its first() as the program.
    switch (protocol) {
    case TransferProtocol::XmodemChecksum:
        // XMODEM sends no file name, so rx must be told one; rb and rz below take it from the
        // sender.
        return {"rx", "-b", "got.bin"};
    case TransferProtocol::XmodemCrc:
    case TransferProtocol::Xmodem1k:
        // One command serves both block sizes, since each XMODEM block's first byte tells the
        // receiver its length.
        return {"rx", "-b", "-c", "got.bin"};
    case TransferProtocol::Ymodem:
        return {"rb", "-b"};
    case TransferProtocol::Zmodem:
        return {"rz", "-b"};
    }
    return {};
}

QStringList peerSending(TransferProtocol protocol, const QString &file)
{
    switch (protocol) {
    case TransferProtocol::XmodemChecksum:
    case TransferProtocol::XmodemCrc:
        // The receiver chooses between checksum and CRC by the byte with which it asks for the
        // first block, so sx needs no option for it.
        return {"sx", "-b", file};
    case TransferProtocol::Xmodem1k:
        return {"sx", "-b", "-k", file};
    case TransferProtocol::Ymodem:
        return {"sb", "-b", file};
    case TransferProtocol::Zmodem:
        return {"sz", "-b", file};
    }
    return {};
}

// XMODEM carries no size: its file ends in its last block's padding.
void compareArrived(TransferProtocol protocol, const QByteArray &got, const QByteArray &sent)
{
    if (!isXmodem(protocol)) {
        QCOMPARE(got.size(), sent.size());
        QVERIFY(got == sent);
        return;
    }
    // At most one block is padded, and the largest holds 1024 bytes, so the surplus stays below
    // that. One byte in a 128-byte block arrives as 128 bytes, 127 of them padding.
    QVERIFY2(got.size() >= sent.size() && got.size() - sent.size() < 1024,
             qPrintable(QStringLiteral("%1 of %2").arg(got.size()).arg(sent.size())));
    QVERIFY(got.left(sent.size()) == sent);
    // The surplus must be nothing but 0x1a, XMODEM's usual filler; with no surplus both sides are
    // empty.
    QCOMPARE(got.mid(sent.size()), QByteArray(got.size() - sent.size(), 0x1a));
}

} // namespace

// Bytes from the session go through the queue and the writer to the port and out at the
// pseudo-terminal to the lrzsz program; its answers come back through the reader into the session.
// Each row of each test gets a new chain from init(). A member depends on those declared before
// it, so cleanup() takes the chain down from the session back.
class TestTransfer : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<PtyPair> pty;
    std::unique_ptr<SerialPort> port;
    std::unique_ptr<ReaderThread> reader;
    std::unique_ptr<SendWriter> writer;
    std::unique_ptr<SendQueue> queue;
    std::unique_ptr<TransferSession> session;
    std::unique_ptr<QTemporaryDir> ours;   // what we send from and receive into
    std::unique_ptr<QTemporaryDir> theirs; // the device's folder
    // The session's log for the current row; its last line tells how the transfer ended, which is
    // what the tests check.
    QStringList lines;

    void protocols();
    // Returns false if the session still runs after the given time, so a hung transfer fails the
    // test instead of blocking it.
    bool waitEnd(int ms = 120000)
    {
        return runUntil([this] { return !session->running(); }, ms);
    }

private slots:
    void init();
    void cleanup();

    void sendsToLrzsz_data() { protocols(); }
    void sendsToLrzsz();
    void receivesFromLrzsz_data() { protocols(); }
    void receivesFromLrzsz();
    void cancelFromEitherSideEndsBoth_data();
    void cancelFromEitherSideEndsBoth();
    void deviceThatStopsAnsweringEndsIt_data();
    void deviceThatStopsAnsweringEndsIt();
    void receivedFilesNeverOverwrite();
};

void TestTransfer::protocols()
{
    // Kept as int, so the enum needs no registration with Qt's meta-type system; the tests cast it
    // back.
    QTest::addColumn<int>("protocol");
    QTest::addColumn<int>("size");
    const QList<QPair<TransferProtocol, const char *>> all{
        {TransferProtocol::XmodemChecksum, "xmodem checksum"},
        {TransferProtocol::XmodemCrc, "xmodem crc"},
        {TransferProtocol::Xmodem1k, "xmodem 1k"},
        {TransferProtocol::Ymodem, "ymodem"},
        {TransferProtocol::Zmodem, "zmodem"}};
    // Five protocols by five sizes give 25 rows for each of the two tests. 128 and 1024 fill
    // XMODEM's blocks exactly and 1 leaves one nearly empty. 1 MiB is 8192 blocks of 128 bytes, so
    // the one-byte block number wraps many times.
    for (const auto &protocol : all)
        for (const int size : {0, 1, 128, 1024, 1024 * 1024})
            QTest::addRow("%s %d B", protocol.second, size) << int(protocol.first) << size;
}

void TestTransfer::init()
{
    // Comes first because the port opens the terminal's slave path as if it were a serial device.
    pty = std::make_unique<PtyPair>();
    port = std::make_unique<SerialPort>();
    port->setPortName(pty->slavePath());
    port->setBaudRate(115200);
    port->open();
    QVERIFY(port->isOpen());
    reader = std::make_unique<ReaderThread>();
    reader->setPort(port.get());
    reader->setGathering(false);
    writer = std::make_unique<SendWriter>(*port);
    queue = std::make_unique<SendQueue>(*writer);
    // The session knows neither queue nor port; all it sends passes through this function, which
    // wraps each byte array as one queue entry.
    session = std::make_unique<TransferSession>([this](const QByteArray &bytes) {
        PendingSend send;
        send.bytes = bytes;
        queue->add(std::move(send));
    });
    // The session is the connection's context, so the connection ends with it. The chunk's size is
    // reported back to the reader after the session has taken the bytes.
    connect(reader.get(), &ReaderThread::read, session.get(), [this](const RxChunk &chunk) {
        session->received(chunk.data);
        reader->chunkShown(chunk.data.size());
    });
    // Carries the queue's report of what went out back to the session, closing the loop that the
    // send function opens.
    connect(queue.get(), &SendQueue::wentOut, session.get(), &TransferSession::wentOut);
    // The same test object serves every row, so lines of the row before would upset the count and
    // the last line.
    lines.clear();
    connect(session.get(), &TransferSession::logLine, this, [this](const QString &line) { lines << line; });
    // Started only after the connections are made, so that no chunk is read before someone
    // listens.
    reader->start();
    // Fresh folders for every row: a data.bin or received.bin left from the row before would make
    // the next one arrive under another name. Replacing the old objects deletes their folders.
    ours = std::make_unique<QTemporaryDir>();
    theirs = std::make_unique<QTemporaryDir>();
}

void TestTransfer::cleanup()
{
    // Both threads work on the port, so they must have ended before anything they use is
    // destroyed.
    reader->join();
    writer->join();
    // From here on each object goes before the one it refers to: session, queue, writer, reader,
    // port, and the terminal last.
    session.reset();
    queue.reset();
    writer.reset();
    reader.reset();
    port.reset();
    pty.reset();
}

void TestTransfer::sendsToLrzsz()
{
    QFETCH(int, protocol);
    QFETCH(int, size);
    const auto p = static_cast<TransferProtocol>(protocol);
    const QByteArray content = randomBytes(size);
    writeFile(ours->filePath("data.bin"), content);
    const QStringList command = peerReceiving(p);
    session->startSend(p, {ours->filePath("data.bin")});
    // A local object, so it is destroyed on every way out of the test, before cleanup() drops the
    // terminal it refers to.
    LrzszDevice peer(*pty, command.first(), command.mid(1), theirs->path());
    QVERIFY(waitEnd());
    // A good transfer logs two lines and no more; the second reports the end.
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines.last().contains(QStringLiteral(": done in ")), qPrintable(lines.last()));
    // The size is written with English digit grouping whatever the machine's locale: 1048576
    // appears as 1,048,576.
    QVERIFY(lines.last().contains(
        QStringLiteral("data.bin (%1 bytes)").arg(QLocale(QLocale::English).toString(size))));
    // Under XMODEM the name is the one given to rx in peerReceiving; the others carry the sender's
    // own.
    const QString arrived = theirs->filePath(isXmodem(p) ? "got.bin" : "data.bin");
    // The device's program writes its file out as it ends.
    QVERIFY(runUntil([&] { return !peer.running(); }, 10000));
    // Our session's word is not enough: the receiving program must also count the transfer as
    // complete.
    QCOMPARE(peer.exitCode(), 0);
    compareArrived(p, readFile(arrived), content);
}

void TestTransfer::receivesFromLrzsz()
{
    QFETCH(int, protocol);
    QFETCH(int, size);
    const auto p = static_cast<TransferProtocol>(protocol);
    const QByteArray content = randomBytes(size);
    writeFile(theirs->filePath("data.bin"), content);
    // A bare name suffices, as the program is given the device's folder, where the file was just
    // written.
    const QStringList command = peerSending(p, QStringLiteral("data.bin"));
    session->startReceive(p, ours->path());
    LrzszDevice peer(*pty, command.first(), command.mid(1), theirs->path());
    QVERIFY(waitEnd());
    QVERIFY2(lines.last().contains(QStringLiteral(": done in ")), qPrintable(lines.join('\n')));
    // With no name from an XMODEM sender the session stores under a fixed one.
    const QString stored = isXmodem(p) ? QStringLiteral("received.bin") : QStringLiteral("data.bin");
    QVERIFY2(lines.last().contains(stored), qPrintable(lines.last()));
    compareArrived(p, readFile(ours->filePath(stored)), content);
}

// Three protocols, both directions and both cancelling sides give 12 rows.
void TestTransfer::cancelFromEitherSideEndsBoth_data()
{
    QTest::addColumn<int>("protocol");
    QTest::addColumn<bool>("sending");
    QTest::addColumn<bool>("weCancel");
    for (const auto protocol :
         {TransferProtocol::Xmodem1k, TransferProtocol::Ymodem, TransferProtocol::Zmodem})
        for (const bool sending : {true, false})
            for (const bool weCancel : {true, false})
                QTest::addRow("%s, %s, cancelled by %s", qPrintable(transferProtocolName(protocol)),
                              sending ? "sending" : "receiving", weCancel ? "us" : "the device")
                    << int(protocol) << sending << weCancel;
}

void TestTransfer::cancelFromEitherSideEndsBoth()
{
    QFETCH(int, protocol);
    QFETCH(bool, sending);
    QFETCH(bool, weCancel);
    const auto p = static_cast<TransferProtocol>(protocol);
    // Large enough to be under way for the cancel, small enough for a pseudo-terminal's pace.
    const QByteArray content = randomBytes(8 * 1024 * 1024);
    // Both operands are lvalues, so the conditional yields a reference and neither folder's
    // ownership moves. The file goes to whichever side sends.
    writeFile((sending ? ours : theirs)->filePath("data.bin"), content);
    const QStringList command = sending ? peerReceiving(p) : peerSending(p, QStringLiteral("data.bin"));
    if (sending)
        session->startSend(p, {ours->filePath("data.bin")});
    else
        session->startReceive(p, ours->path());
    // At a fast line's pace: the transfer is still under way however late this thread sees it start.
    LrzszDevice peer(*pty, command.first(), command.mid(1), theirs->path(), 1024 * 1024);
    // Waits until data has flowed, so that the cancel meets a running transfer and not its opening
    // exchange.
    QVERIFY(runUntil([this] { return session->progressView().done > 20000; }, 20000));
    if (weCancel)
        session->cancel();
    else
        peer.cancel();
    QVERIFY(waitEnd(20000));
    // The two wordings keep apart who cancelled; a device's cancel logged as ours would fail here.
    QVERIFY2(lines.last().contains(weCancel ? QStringLiteral(": cancelled after ")
                                            : QStringLiteral(": cancelled by the device after ")),
             qPrintable(lines.last()));
    QVERIFY2(runUntil([&] { return !peer.running(); }, 15000), "the device's program ended");
    // A zero exit code would mean that the program took the broken-off file for a complete one.
    QVERIFY(peer.exitCode() != 0);
}

void TestTransfer::deviceThatStopsAnsweringEndsIt_data()
{
    QTest::addColumn<int>("protocol");
    QTest::addColumn<bool>("sending");
    for (const auto protocol :
         {TransferProtocol::XmodemCrc, TransferProtocol::Ymodem, TransferProtocol::Zmodem})
        for (const bool sending : {true, false})
            QTest::addRow("%s, %s", qPrintable(transferProtocolName(protocol)),
                          sending ? "sending" : "receiving")
                << int(protocol) << sending;
}

void TestTransfer::deviceThatStopsAnsweringEndsIt()
{
    QFETCH(int, protocol);
    QFETCH(bool, sending);
    const auto p = static_cast<TransferProtocol>(protocol);
    // For ZMODEM this yields Crc, but the value goes unused, as the factories below choose by
    // protocol first.
    const XmodemVariant variant = p == TransferProtocol::Ymodem ? XmodemVariant::Ymodem : XmodemVariant::Crc;
    const QByteArray content = randomBytes(8 * 1024 * 1024);
    const QString path = (sending ? ours : theirs)->filePath("data.bin");
    writeFile(path, content);
    const QStringList command = sending ? peerReceiving(p) : peerSending(p, QStringLiteral("data.bin"));
    // Goes through start() with a factory, and not through startSend, because that is where the
    // shortened timeouts can be passed in.
    if (sending) {
        // Shared, so the open file lives on in the sender after this block ends.
        auto file = std::make_shared<QFile>(path);
        QVERIFY(file->open(QIODevice::ReadOnly));
        std::vector<TransferSource> files{{QStringLiteral("data.bin"), file, file->size()}};
        // The lambda refers to the local list and moves out of it, so it has to be called within
        // start() and only once.
        session->start(transferProtocolName(p), true, QString(),
                       [&files, variant, p](TransferHost &host) {
                           return p == TransferProtocol::Zmodem
                                      ? makeZmodemSender(host, std::move(files), ZFAST)
                                      : makeXmodemSender(host, std::move(files), variant, FAST);
                       },
                       {{QStringLiteral("data.bin"), content.size()}});
    } else {
        session->start(transferProtocolName(p), false, ours->path(), [variant, p](TransferHost &host) {
            return p == TransferProtocol::Zmodem ? makeZmodemReceiver(host, ZFAST)
                                                 : makeXmodemReceiver(host, variant, FAST);
        });
    }
    // At a fast line's pace, so that however late this thread sees the first bytes go, the device is
    // stopped long before a streaming transfer could end.
    LrzszDevice peer(*pty, command.first(), command.mid(1), theirs->path(), 1024 * 1024);
    QVERIFY(runUntil([this] { return session->progressView().done > 20000; }, 20000));
    peer.stopAnswering();
    QElapsedTimer clock;
    // Started after the device has gone silent, so the time measured leaves out the transfer
    // before it.
    clock.start();
    QVERIFY(waitEnd(20000));
    QVERIFY2(lines.last().contains(QStringLiteral(": the device stopped answering after ")),
             qPrintable(lines.last()));
    // Each try waits for the answer's timeout, and the tries end it.
    const qint64 least =
        p == TransferProtocol::Zmodem ? ZFAST.replyMs * ZFAST.tries : FAST.blockMs * FAST.retries;
    QVERIFY2(clock.elapsed() >= least, qPrintable(QString::number(clock.elapsed())));
    // The silenced program cannot be expected to finish by itself, so it is stopped and its exit
    // code is not checked.
    peer.stop();
}

void TestTransfer::receivedFilesNeverOverwrite()
{
    // Only the last part of a received path survives, so a sender cannot choose a folder.
    QCOMPARE(safeFileName(QStringLiteral("../../etc/passwd"), "x"), QStringLiteral("passwd"));
    // Backslashes separate folders on every system, and a character that Windows forbids in names
    // becomes an underscore.
    QCOMPARE(safeFileName(QStringLiteral("C:\\dir\\a?b.txt"), "x"), QStringLiteral("a_b.txt"));
    // Nothing usable is left of this name, so the second argument takes its place.
    QCOMPARE(safeFileName(QStringLiteral(".."), "x"), QStringLiteral("x"));
    QCOMPARE(safeFileName(QStringLiteral("NUL"), "x"), QStringLiteral("_NUL"));
    // Windows reserves device names whatever their case or extension, so the part before the first
    // dot decides: com1 here, NUL above. "console" below merely starts like one and stays.
    QCOMPARE(safeFileName(QStringLiteral("dir/com1.log.txt"), "x"), QStringLiteral("_com1.log.txt"));
    QCOMPARE(safeFileName(QStringLiteral("console.txt"), "x"), QStringLiteral("console.txt"));
    writeFile(ours->filePath("data.bin"), "old");
    writeFile(ours->filePath("data (1).bin"), "old too");
    writeFile(ours->filePath(".profile"), "old");
    // The name and (1) are both taken, so the count goes on to 2, placed before the extension.
    QCOMPARE(freeFileName(ours->path(), "data.bin"), QStringLiteral("data (2).bin"));
    // A leading dot starts no extension, so the number goes at the end.
    QCOMPARE(freeFileName(ours->path(), ".profile"), QStringLiteral(".profile (1)"));
    QCOMPARE(freeFileName(ours->path(), "new.bin"), QStringLiteral("new.bin"));

    // A YMODEM batch of a name already there arrives beside it.
    writeFile(theirs->filePath("data.bin"), "new");
    session->startReceive(TransferProtocol::Ymodem, ours->path());
    LrzszDevice peer(*pty, "sb", {"-b", "data.bin"}, theirs->path());
    QVERIFY(waitEnd());
    // The old file must keep its contents; the new one takes the next free number, and the log
    // names it as stored, not as sent.
    QCOMPARE(readFile(ours->filePath("data.bin")), QByteArray("old"));
    QCOMPARE(readFile(ours->filePath("data (2).bin")), QByteArray("new"));
    QVERIFY2(lines.last().contains(QStringLiteral("data (2).bin (3 bytes): done")), qPrintable(lines.last()));
}

// Runs with a QCoreApplication, which gives the signals between the threads an event loop without
// needing a display.
QTEST_GUILESS_MAIN(TestTransfer)
#include "tst_transfer.moc"
