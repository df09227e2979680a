// XMODEM and YMODEM without a port: our sender and our receiver joined by a fake link on a fake clock.
// Files of every size arrive whole (XMODEM's with its last block's padding), across damaged blocks and
// lost answers; a silent device ends either side after its timeouts; a cancel or a refused file ends
// both sides.
#include "transfer/xmodem.h"
#include "transfer/xmodemframe.h"

#include <QBuffer>
#include <QRandomGenerator>
#include <QtTest>

#include <functional>
#include <map>

namespace
{

// Milliseconds of the fake clock that the tests pass to tick(), so waiting out a timeout costs no
// real time. The tests take their bounds from these fields rather than repeating the numbers.
const XmodemTimeouts FAST{2000, 300, 500, 200, 3};

// Stands in for the application on one side of a transfer. What the engine writes gathers in `out`
// until the test or Link takes it, and received files stay readable here after the engine has let
// go of their devices.
class FakeHost : public TransferHost
{
public:
    void write(const QByteArray &bytes) override { out += bytes; }
    // Written bytes count as gone at once, so an engine is not held back by a full output queue.
    qint64 queued() const override { return 0; }
    std::unique_ptr<QIODevice> createFile(const QString &name, qint64 size) override
    {
        // Leaves before anything is recorded, so a refused file adds no entry to names, sizes or
        // files.
        if (refuse)
            return nullptr;
        names.append(name);
        sizes.append(size);
        // The name was appended just above, so the first file gets key 0 and names, sizes and
        // files share one index. The buffer writes straight into the map's value. A std::map keeps
        // its values in place when more are inserted, so an earlier buffer's pointer stays good
        // when the next file is created.
        auto *buffer = new QBuffer(&files[names.size() - 1]);
        buffer->open(QIODevice::WriteOnly);
        return std::unique_ptr<QIODevice>(buffer);
    }
    QString refusal() const override { return QStringLiteral("no room"); }
    void progress(const QString &, qint64 done, qint64) override { lastProgress = done; }
    void fileDone(const QString &name, qint64 size) override { done.append({name, size}); }

    QByteArray out;
    bool refuse = false;
    QStringList names;
    QList<qint64> sizes;
    std::map<int, QByteArray> files;
    QList<QPair<QString, qint64>> done;
    qint64 lastProgress = -1;
};

// The first 256 bytes run through every byte value once, so content that long is sure to hold the
// protocol's own control bytes as data; the rest is random. Shorter content is simply 0, 1, 2 and
// so on.
QByteArray randomBytes(int n)
{
    QByteArray bytes(n, Qt::Uninitialized);
    for (int i = 0; i < n; ++i)
        bytes[i] = char(i < 256 ? i : int(QRandomGenerator::global()->bounded(256)));
    return bytes;
}

TransferSource source(const QString &name, const QByteArray &content)
{
    // Shared rather than unique because the tests build their vectors from initializer lists,
    // which copy the elements.
    auto buffer = std::make_shared<QBuffer>();
    // Must come before open(): QBuffer ignores setData() on an open buffer.
    buffer->setData(content);
    buffer->open(QIODevice::ReadOnly);
    return {name, buffer, content.size()};
}

// Carries bytes each way every 10 ms of fake time; `toReceiver`/`toSender` may change or drop them.
struct Link {
    FakeHost senderHost, receiverHost;
    // Both filters run once a round even when there is nothing to carry, so one that counts
    // packets has to leave out empty arrays.
    std::function<QByteArray(QByteArray)> toReceiver = [](QByteArray b) { return b; };
    std::function<QByteArray(QByteArray)> toSender = [](QByteArray b) { return b; };
    // Keeps its value after run(), so a test can check how long the transfer took in fake time.
    qint64 now = 0;

    // Starts both engines and carries their bytes until neither is running. The time limit turns a
    // transfer that never ends into a failed state check instead of a hung test.
    void run(TransferEngine &sender, TransferEngine &receiver, qint64 untilMs = 600000)
    {
        sender.start(now);
        receiver.start(now);
        // Goes on while either side runs, so the last bytes of a side that has finished still
        // reach the other.
        while (now < untilMs && (sender.state() == TransferEngine::State::Running ||
                                 receiver.state() == TransferEngine::State::Running)) {
            // Both outputs are taken before either is delivered, so what an engine writes in reply
            // travels in the next round. A block answered on arrival thus takes two rounds, 20 ms,
            // before the next one is carried.
            const QByteArray down = toReceiver(std::exchange(senderHost.out, QByteArray()));
            const QByteArray up = toSender(std::exchange(receiverHost.out, QByteArray()));
            if (!down.isEmpty())
                receiver.received(down.constData(), down.size(), now);
            if (!up.isEmpty())
                sender.received(up.constData(), up.size(), now);
            now += 10;
            sender.tick(now);
            receiver.tick(now);
        }
    }
};

// The data tables hold the variant as an int; this turns it back into the enum.
XmodemVariant variantOf(int v)
{
    return static_cast<XmodemVariant>(v);
}

} // namespace

// Qt Test runs these slots in the order declared, and a slot ending in _data supplies the rows for
// the one it is named after. Each case builds its own hosts and engines, so none depends on
// another.
class TestXmodem : public QObject
{
    Q_OBJECT
private slots:
    void frames();
    void filesArriveWhole_data();
    void filesArriveWhole();
    void ymodemBatch();
    void damagedBlocksAndLostAnswers_data();
    void damagedBlocksAndLostAnswers();
    void silentDevice_data();
    void silentDevice();
    void cancelEndsBothSides_data();
    void cancelEndsBothSides();
    void refusedFileEndsBothSides();
    void senderAbortsAgainAfterTheBlocksAnswer();
};

void TestXmodem::frames()
{
    // Number 0x101 does not fit the block's one number byte: it goes out as 0x01, followed by its
    // complement 0xfe.
    const QByteArray b = xmodem::block(0x101, QByteArray("ab"), xmodem::SHORT_BLOCK, false);
    // Three bytes of header, 128 of data and one of checksum, 132 in all.
    QCOMPARE(b.size(), 3 + 128 + 1);
    // The literal is split because "a" and "b" are hex digits and would otherwise be read as part
    // of the \xfe escape.
    QCOMPARE(b.left(5), QByteArray("\x01\x01\xfe"
                                   "ab"));
    // Index 5 is the first byte after "ab", where the padding starts.
    QCOMPARE(b.at(5), xmodem::SUB);
    const xmodem::Parsed parsed = xmodem::parseBlock(b, false);
    QCOMPARE(parsed.kind, xmodem::Parsed::Block);
    // Only the low byte travels, so 0x101 comes back as 1.
    QCOMPARE(parsed.number, 1);
    QCOMPARE(xmodem::parseBlock(b.left(100), false).kind, xmodem::Parsed::Incomplete);
    QByteArray damaged = b;
    // Index 10 lies in the padding, which the checksum covers as well.
    damaged[10] = 'x';
    QCOMPARE(xmodem::parseBlock(damaged, false).kind, xmodem::Parsed::BadBlock);
}

void TestXmodem::filesArriveWhole_data()
{
    QTest::addColumn<int>("variant");
    QTest::addColumn<int>("size");
    // Indexed by the enum's value, so the order has to follow XmodemVariant.
    const char *names[] = {"checksum", "crc", "1k", "ymodem"};
    // The sizes lie on and around the 128 and 1024 byte block lengths. 70000 bytes make 547 blocks
    // of 128, so the one-byte block number wraps round twice.
    for (int v = 0; v < 4; ++v)
        for (const int size : {0, 1, 127, 128, 129, 1024, 1025, 70000})
            QTest::addRow("%s %d B", names[v], size) << v << size;
}

void TestXmodem::filesArriveWhole()
{
    QFETCH(int, variant);
    QFETCH(int, size);
    const XmodemVariant v = variantOf(variant);
    const QByteArray content = randomBytes(size);
    // Declared before the engines, which write into its hosts, so that it outlives them.
    Link link;
    std::vector<TransferSource> files{source(QStringLiteral("data.bin"), content)};
    auto sender = makeXmodemSender(link.senderHost, std::move(files), v, FAST);
    auto receiver = makeXmodemReceiver(link.receiverHost, v, FAST);
    link.run(*sender, *receiver);
    QCOMPARE(sender->state(), TransferEngine::State::Done);
    QCOMPARE(receiver->state(), TransferEngine::State::Done);
    QCOMPARE(link.receiverHost.names.size(), 1);
    const QByteArray got = link.receiverHost.files[0];
    if (v == XmodemVariant::Ymodem) {
        QCOMPARE(link.receiverHost.names.first(), QStringLiteral("data.bin"));
        QCOMPARE(link.receiverHost.sizes.first(), qint64(size));
        QCOMPARE(got, content);
    } else {
        // XMODEM carries no size: the last block keeps its padding.
        QCOMPARE(link.receiverHost.names.first(), QString());
        // Holds for 1k too, since 1024 is itself a multiple of 128.
        QCOMPARE(got.size() % 128, 0);
        QCOMPARE(got.left(size), content);
        QCOMPARE(got.mid(size), QByteArray(got.size() - size, xmodem::SUB));
        // Less than one block of padding, so no whole block of filler was added. With 128-byte
        // blocks this fixes the length: 129 bytes arrive as 256, and an empty file stays empty.
        QVERIFY(got.size() - size < (v == XmodemVariant::OneK ? 1024 : 128));
    }
    QCOMPARE(link.senderHost.done.size(), 1);
    QCOMPARE(link.receiverHost.done.size(), 1);
}

// Three files in one session. The empty one in the middle must neither end the batch nor shift the
// files after it.
void TestXmodem::ymodemBatch()
{
    Link link;
    std::vector<TransferSource> files{source(QStringLiteral("a.txt"), "first"),
                                      source(QStringLiteral("empty"), QByteArray()),
                                      source(QStringLiteral("c.bin"), randomBytes(3000))};
    auto sender = makeXmodemSender(link.senderHost, std::move(files), XmodemVariant::Ymodem, FAST);
    auto receiver = makeXmodemReceiver(link.receiverHost, XmodemVariant::Ymodem, FAST);
    link.run(*sender, *receiver);
    QCOMPARE(receiver->state(), TransferEngine::State::Done);
    QCOMPARE(sender->state(), TransferEngine::State::Done);
    QCOMPARE(link.receiverHost.names, QStringList({"a.txt", "empty", "c.bin"}));
    QCOMPARE(link.receiverHost.files[0], QByteArray("first"));
    QCOMPARE(link.receiverHost.files[1], QByteArray());
    QCOMPARE(link.receiverHost.files[2].size(), 3000);
    QCOMPARE(link.senderHost.done.size(), 3);
}

void TestXmodem::damagedBlocksAndLostAnswers_data()
{
    QTest::addColumn<int>("variant");
    QTest::addColumn<bool>("damageBlocks"); // else lose answers
    QTest::newRow("crc, damaged block") << int(XmodemVariant::Crc) << true;
    QTest::newRow("checksum, damaged block") << int(XmodemVariant::Checksum) << true;
    QTest::newRow("ymodem, damaged block") << int(XmodemVariant::Ymodem) << true;
    QTest::newRow("1k, lost answer") << int(XmodemVariant::OneK) << false;
    QTest::newRow("ymodem, lost answer") << int(XmodemVariant::Ymodem) << false;
}

void TestXmodem::damagedBlocksAndLostAnswers()
{
    QFETCH(int, variant);
    QFETCH(bool, damageBlocks);
    const QByteArray content = randomBytes(5000);
    Link link;
    int count = 0;
    if (damageBlocks) {
        link.toReceiver = [&count](QByteArray b) {
            // Only packets long enough to hold a block are counted; `||` raises the count just
            // once per packet. The second and fourth get one bit flipped in the middle, inside the
            // data, which a checksum and a CRC both detect.
            if (b.size() > 100 && (++count == 2 || count == 4))
                b[b.size() / 2] = char(b[b.size() / 2] ^ 0x40);
            return b;
        };
    } else {
        // Drops the third packet that is a lone ACK. Longer packets and other answers pass
        // uncounted.
        link.toSender = [&count](QByteArray b) {
            return b == QByteArray(1, xmodem::ACK) && ++count == 3 ? QByteArray() : b;
        };
    }
    std::vector<TransferSource> files{source(QStringLiteral("d"), content)};
    auto sender = makeXmodemSender(link.senderHost, std::move(files), variantOf(variant), FAST);
    auto receiver = makeXmodemReceiver(link.receiverHost, variantOf(variant), FAST);
    link.run(*sender, *receiver);
    QCOMPARE(receiver->state(), TransferEngine::State::Done);
    QCOMPARE(sender->state(), TransferEngine::State::Done);
    // Also shows that a block sent again was not stored twice, as that would shift what follows
    // it. left() cuts off the padding XMODEM leaves.
    QCOMPARE(link.receiverHost.files[0].left(content.size()), content);
    // Proves the fault really was injected; without it the case could pass on an undisturbed link.
    QVERIFY(count >= 3);
}

void TestXmodem::silentDevice_data()
{
    QTest::addColumn<bool>("sending");
    QTest::addColumn<bool>("midway"); // the device answered at first
    QTest::newRow("sender, never answered") << true << false;
    QTest::newRow("sender, went silent") << true << true;
    QTest::newRow("receiver, never answered") << false << false;
    QTest::newRow("receiver, went silent") << false << true;
}

void TestXmodem::silentDevice()
{
    QFETCH(bool, sending);
    QFETCH(bool, midway);
    Link link;
    int passed = 0;
    // The link stops carrying anything after a few packets.
    const auto cut = [&passed, midway](QByteArray b) {
        // One counter serves both directions, so the first six non-empty packets pass in total,
        // not six each way.
        return midway && b.size() > 0 && ++passed <= 6 ? b : QByteArray();
    };
    link.toReceiver = cut;
    link.toSender = cut;
    std::vector<TransferSource> files{source(QStringLiteral("d"), randomBytes(20000))};
    auto sender = makeXmodemSender(link.senderHost, std::move(files), XmodemVariant::Ymodem, FAST);
    auto receiver = makeXmodemReceiver(link.receiverHost, XmodemVariant::Ymodem, FAST);
    if (!midway) {
        // Only one side runs; the other never started.
        TransferEngine &alone = sending ? *sender : *receiver;
        FakeHost &host = sending ? link.senderHost : link.receiverHost;
        alone.start(0);
        qint64 now = 0;
        // Only tick() is called, so the engine has nothing but the clock to go by. The upper limit
        // keeps an engine that never gives up from hanging the test.
        while (alone.state() == TransferEngine::State::Running && now < 100000)
            alone.tick(now += 10);
        QCOMPARE(alone.state(), TransferEngine::State::Failed);
        QCOMPARE(alone.message(), QStringLiteral("the device stopped answering"));
        QVERIFY2(now >= FAST.startMs && now < FAST.startMs + 100, qPrintable(QString::number(now)));
        // The side that gives up still sends the abort, in case the device is listening after all.
        QVERIFY(host.out.endsWith(xmodem::abortBytes()));
        if (!sending)
            QVERIFY(host.out.count('C') >= FAST.startMs / FAST.requestMs);
        return;
    }
    // Once cut, the link drops abort bytes as well. The side that gives up first cannot tell the
    // other, so each has to notice the silence itself, and the message is the timeout's rather
    // than a cancel's.
    link.run(*sender, *receiver);
    TransferEngine &side = sending ? *sender : *receiver;
    QCOMPARE(side.state(), TransferEngine::State::Failed);
    QCOMPARE(side.message(), QStringLiteral("the device stopped answering"));
    QVERIFY(link.now < 20 * FAST.blockMs);
}

void TestXmodem::cancelEndsBothSides_data()
{
    QTest::addColumn<bool>("senderCancels");
    QTest::addColumn<int>("variant");
    QTest::newRow("sender, xmodem") << true << int(XmodemVariant::Crc);
    QTest::newRow("receiver, xmodem") << false << int(XmodemVariant::Checksum);
    QTest::newRow("sender, ymodem") << true << int(XmodemVariant::Ymodem);
    QTest::newRow("receiver, ymodem") << false << int(XmodemVariant::Ymodem);
}

void TestXmodem::cancelEndsBothSides()
{
    QFETCH(bool, senderCancels);
    QFETCH(int, variant);
    Link link;
    std::vector<TransferSource> files{source(QStringLiteral("d"), randomBytes(50000))};
    auto sender = makeXmodemSender(link.senderHost, std::move(files), variantOf(variant), FAST);
    auto receiver = makeXmodemReceiver(link.receiverHost, variantOf(variant), FAST);
    TransferEngine *canceller = senderCancels ? sender.get() : receiver.get();
    int packets = 0;
    // Cancels in mid-round, as the tenth packet passes; that packet is still delivered. A
    // receiver's abort goes up in the same round, because its output is taken next, while a
    // sender's waits for the next round.
    link.toReceiver = [&](QByteArray b) {
        if (!b.isEmpty() && ++packets == 10)
            canceller->cancel();
        return b;
    };
    link.run(*sender, *receiver);
    QCOMPARE(canceller->state(), TransferEngine::State::Cancelled);
    TransferEngine &other = senderCancels ? *receiver : *sender;
    QCOMPARE(other.state(), TransferEngine::State::Failed);
    QCOMPARE(other.message(), QStringLiteral("cancelled by the device"));
    // Ending within a single block timeout shows that the other side acted on the abort bytes and
    // did not just time out.
    QVERIFY(link.now < FAST.blockMs);
}

void TestXmodem::refusedFileEndsBothSides()
{
    Link link;
    // Makes createFile() return null; the receiver then reports the text of refusal() as its
    // message, and its abort ends the sender.
    link.receiverHost.refuse = true;
    std::vector<TransferSource> files{source(QStringLiteral("d"), "abc")};
    auto sender = makeXmodemSender(link.senderHost, std::move(files), XmodemVariant::Ymodem, FAST);
    auto receiver = makeXmodemReceiver(link.receiverHost, XmodemVariant::Ymodem, FAST);
    link.run(*sender, *receiver);
    QCOMPARE(receiver->state(), TransferEngine::State::Failed);
    QCOMPARE(receiver->message(), QStringLiteral("no room"));
    QCOMPARE(sender->message(), QStringLiteral("cancelled by the device"));
}

// A receiver drops what follows a block until it has answered it (lrzsz's rx does): a cancel while a block
// awaits its answer sends the CANs again once the answer comes; without an answer it ends after a short
// wait, and a second cancel ends it at once.
void TestXmodem::senderAbortsAgainAfterTheBlocksAnswer()
{
    enum { Answer, Silence, SecondCancel };
    for (const int then : {Answer, Silence, SecondCancel}) {
        FakeHost host;
        std::vector<TransferSource> files{source(QStringLiteral("d"), randomBytes(1000))};
        auto sender = makeXmodemSender(host, std::move(files), XmodemVariant::Crc, FAST);
        sender->start(0);
        sender->received("C", 1, 0); // block 1 goes out
        // Drops block 1 from the output, so that what follows compares only what the cancel
        // writes.
        host.out.clear();
        sender->cancel();
        QCOMPARE(host.out, xmodem::abortBytes());
        // cancel() takes no time, so the wait runs from 0, the last time the engine was given.
        // Just short of charMs it must still be running.
        sender->tick(FAST.charMs - 10);
        QCOMPARE(sender->state(), TransferEngine::State::Running);
        if (then == Answer)
            sender->received(&xmodem::ACK, 1, FAST.charMs - 10);
        else if (then == Silence)
            sender->tick(FAST.charMs);
        else
            sender->cancel();
        // Only the answer brings the second set of abort bytes; silence and a second cancel end
        // the transfer without repeating them.
        QCOMPARE(host.out,
                 then == Answer ? xmodem::abortBytes() + xmodem::abortBytes() : xmodem::abortBytes());
        QCOMPARE(sender->state(), TransferEngine::State::Cancelled);
        QCOMPARE(sender->message(), QStringLiteral("cancelled"));
    }
}

// Runs on a QCoreApplication, so these tests need no display.
QTEST_GUILESS_MAIN(TestXmodem)
#include "tst_xmodem.moc"
