// tests/tst_readerthread.cpp — the receiver: wait time, chunking, the times of reads, stopping and a
// vanishing device.
#include "serial/readerthread.h"
#include "serial/serialport.h"
#include "tests/ptypair.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <thread>

namespace
{

// What the receiver posted, in the order the GUI thread got it.
struct Received : QObject {
    // Filled and read on the test's own thread only, so no lock is needed. Posts arrive only while
    // the event loop runs, as in qWait and the QTRY macros.
    QList<RxChunk> chunks;
    // One list for both kinds, so a test can check that a chunk came before an exception.
    QStringList events; // "chunk:<size>" or "exception:<message>"
    QByteArray all() const
    {
        QByteArray bytes;
        for (const RxChunk &c : chunks)
            bytes += c.data;
        return bytes;
    }
};

// A port on a fresh pty with a receiver whose posts land in `received` through queued connections.
struct Link {
    // Members are destroyed from the last to the first, so received goes before the reader that
    // posts to it, and the port and pty go after.
    PtyPair pty;
    SerialPort port;
    ReaderThread reader;
    Received received;

    explicit Link(int baud)
    {
        port.setPortName(pty.slavePath());
        port.setBaudRate(baud);
        port.setReadTimeout(0.5);
        port.open();
        reader.setPort(&port);
        // Passing received as the context object makes the lambda run in that object's thread.
        // Without it the lambda would run in the reader's thread and touch the lists from there.
        QObject::connect(&reader, &ReaderThread::read, &received, [this](const RxChunk &chunk) {
            received.chunks.append(chunk);
            received.events.append(QStringLiteral("chunk:%1").arg(chunk.data.size()));
        });
        QObject::connect(&reader, &ReaderThread::exception, &received, [this](const QString &message) {
            received.events.append(QStringLiteral("exception:") + message);
        });
    }
    // Ends the thread before any member is destroyed, also when a failed check returns early from
    // a test.
    ~Link() { reader.join(); }
};

// Plays a device that sends `count` bytes of `size` every `periodMs` until stopped.
class SteadySender
{
public:
    // A count of -1 is never reached, so the sender runs until stopped; 0 sends nothing. The pty
    // is held by reference and must outlive the sender, so tests declare the Link first.
    SteadySender(PtyPair &pty, int size, int periodMs, int count = -1)
        : _thread([this, &pty, size, periodMs, count] {
              for (int i = 0; _go && i != count; ++i) {
                  pty.write(QByteArray(size, char('a' + i % 26)));
                  std::this_thread::sleep_for(std::chrono::milliseconds(periodMs));
              }
          })
    {
    }
    ~SteadySender() { stop(); }
    // Can be called again, since a joined thread is no longer joinable. A sleep under way runs to
    // its end, so stopping can take about one period.
    void stop()
    {
        _go = false;
        if (_thread.joinable())
            _thread.join();
    }

private:
    // Declared before _thread so that it is set before the thread starts and reads it. Atomic
    // because another thread clears it.
    std::atomic<bool> _go{true};
    std::thread _thread;
};

// Local time since midnight in whole milliseconds, scaled to microseconds: 01:00:00.250 gives
// 3600250000. It starts over at midnight.
qint64 nowOfDayUsec()
{
    const QTime t = QTime::currentTime();
    return qint64(t.msecsSinceStartOfDay()) * 1000;
}

} // namespace

class TestReaderThread : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void waitTime_data();
    void waitTime();
    void waitTimeFollowsThePort();
    void burstIsOneChunk();
    void steadyStreamIsCutPast4096();
    void saturatedLineIsCutPast4096();
    void timestamps();
    void readTimesWithinABurst();
    void joinIsPrompt_data();
    void joinIsPrompt();
    void vanishingDevicePostsGatheredBytesFirst();
    void largeTransferArrivesInOrder();
};

// Runs before every test and every data row, and a skip here skips that test.
void TestReaderThread::init()
{
    if (!PtyPair().isValid())
        QSKIP("no pseudo-terminals on this machine");
}

void TestReaderThread::waitTime_data()
{
    QTest::addColumn<int>("baud");
    QTest::addColumn<int>("dataBits");
    QTest::addColumn<char>("parity");
    QTest::addColumn<double>("stopBits");
    QTest::addColumn<double>("ms");
    // The rows within the limits come to 42 characters of line time. For 8N1 a character is 1
    // start + 8 data + 1 stop = 10 bits, and 420 bits at 9600 baud take 43.75 ms. 7E2 has 11 bits,
    // so 462 bits take 48.125 ms.
    QTest::newRow("9600 8N1") << 9600 << 8 << 'N' << 1.0 << 43.75;
    QTest::newRow("9600 7E2") << 9600 << 7 << 'E' << 2.0 << 48.125;
    QTest::newRow("9600 8N1.5") << 9600 << 8 << 'N' << 1.5 << 45.9375;
    QTest::newRow("2400 8N1") << 2400 << 8 << 'N' << 1.0 << 175.0;
    // 420 bits at 1200 baud would take 350 ms, above the upper limit of 200; at 115200 they take
    // about 3.6 ms, below the lower limit of 5.
    QTest::newRow("1200 8N1 held at 200") << 1200 << 8 << 'N' << 1.0 << 200.0;
    QTest::newRow("115200 8N1 held at 5") << 115200 << 8 << 'N' << 1.0 << 5.0;
    // Zero and negative rates give the upper limit, not a division by zero or a negative wait.
    QTest::newRow("baud 0") << 0 << 8 << 'N' << 1.0 << 200.0;
    QTest::newRow("baud negative") << -9600 << 8 << 'N' << 1.0 << 200.0;
}

void TestReaderThread::waitTime()
{
    QFETCH(int, baud);
    QFETCH(int, dataBits);
    QFETCH(char, parity);
    QFETCH(double, stopBits);
    QFETCH(double, ms);
    QCOMPARE(calcWaitTime(baud, dataBits, parity, stopBits) * 1000, ms);
}

void TestReaderThread::waitTimeFollowsThePort()
{
    SerialPort port;
    ReaderThread reader;
    QCOMPARE(reader.calcWaitTime(), 0.2); // no port yet
    reader.setPort(&port);
    // Set after setPort, so the result shows that the wait is worked out from the port's current
    // settings.
    port.setBaudRate(9600);
    port.setDataBits(7);
    port.setParity('E');
    port.setStopBits(2);
    QCOMPARE(reader.calcWaitTime() * 1000, 48.125);
}

void TestReaderThread::burstIsOneChunk()
{
    Link link(9600);
    QByteArray burst;
    // The values wrap at 256, so the burst holds every byte value, control characters included,
    // and all must pass unchanged.
    for (int i = 0; i < 1000; ++i)
        burst.append(char(i));
    for (int round = 0; round < 2; ++round) { // the receiver starts again after a join, as at every open
        link.reader.start();
        QTest::qWait(100); // idle in its read
        QVERIFY(link.pty.write(burst));
        QTRY_COMPARE(link.received.chunks.size(), round + 1);
        // Several times the 43.75 ms wait, so a second piece of a split burst would have arrived
        // by now.
        QTest::qWait(300);
        QCOMPARE(link.received.chunks.size(), round + 1);
        QCOMPARE(link.received.chunks.last().data, burst);
        link.reader.join();
    }
}

// 1200 baud waits 200 ms; a sender that never pauses that long keeps the chunk open until it passes 4096.
void TestReaderThread::steadyStreamIsCutPast4096()
{
    Link link(1200);
    link.reader.start();
    SteadySender sender(link.pty, 64, 10, 250); // 16000 bytes in about 2.5 s
    QTRY_COMPARE_WITH_TIMEOUT(link.received.all().size(), 16000, 5000);
    const QList<RxChunk> &chunks = link.received.chunks;
    // With every chunk but the last under 6144 bytes, two such chunks cannot hold 16000 bytes.
    QVERIFY(chunks.size() >= 3);
    // The last chunk is left out because silence closes it, at whatever size it has.
    for (int i = 0; i + 1 < chunks.size(); ++i) {
        QVERIFY2(chunks[i].data.size() > 4096, qPrintable(link.received.events.join(' ')));
        // The margin leaves room for the read that takes the chunk past 4096.
        QVERIFY2(chunks[i].data.size() < 4096 + 2048, qPrintable(link.received.events.join(' ')));
    }
}

// A device far faster than the wait: every read drains a full driver buffer, the receiver reads on
// without waiting, and still each chunk but the last closes just past 4096 bytes.
void TestReaderThread::saturatedLineIsCutPast4096()
{
    Link link(4000000);
    link.reader.start();
    QByteArray data(200000, Qt::Uninitialized);
    // The i / 251 term shifts the pattern as it goes on. With i * 7 alone it would repeat every
    // 256 bytes and could hide a lost or swapped block.
    for (int i = 0; i < data.size(); ++i)
        data[i] = char(i * 7 + i / 251);
    // Written from a second thread because this one must run the event loop to receive the chunks.
    std::thread device([&link, &data] { link.pty.write(data); });
    QTRY_COMPARE_WITH_TIMEOUT(link.received.all().size(), data.size(), 10000);
    device.join();
    QCOMPARE(link.received.all(), data);
    const QList<RxChunk> &chunks = link.received.chunks;
    for (int i = 0; i + 1 < chunks.size(); ++i)
        QVERIFY2(chunks[i].data.size() > 4096, qPrintable(link.received.events.join(' ')));
}

void TestReaderThread::timestamps()
{
    Link link(115200);
    link.reader.start();
    link.reader.setTimestampEnable(true);
    // Longer than the 0.5 read timeout set in Link, so an idle read begun before the switch has
    // returned.
    QTest::qWait(600); // takes effect from the next pass
    const qint64 before = nowOfDayUsec();
    QVERIFY(link.pty.write("stamped"));
    QTRY_COMPARE(link.received.chunks.size(), 1);
    const qint64 ts = link.received.chunks[0].tsUsec;
    QVERIFY(ts >= 0 && ts < 86400LL * 1000000);
    if (before < ts) // not across midnight
        QVERIFY2(ts - before < 2000000, qPrintable(QString::number(ts - before)));

    link.reader.setTimestampEnable(false);
    QTest::qWait(600);
    QVERIFY(link.pty.write("plain"));
    QTRY_COMPARE(link.received.chunks.size(), 2);
    // -1 means no stamp; 0 would be a valid time, midnight.
    QCOMPARE(link.received.chunks[1].tsUsec, qint64(-1));
    QCOMPARE(link.received.chunks[1].data, QByteArray("plain"));
}

// A slow steady stream is a burst of many reads: kept, their times follow their bytes through it.
void TestReaderThread::readTimesWithinABurst()
{
    Link link(9600); // a wait of 44 ms: bytes 20 ms apart stay one burst
    link.reader.setTimestampEnable(true);
    link.reader.setReadTimesKept(true);
    link.reader.start();
    SteadySender kept(link.pty, 10, 20, 15);
    QTRY_COMPARE(link.received.all().size(), 150);
    int mostReads = 0;
    for (const RxChunk &chunk : qAsConst(link.received.chunks)) {
        RxRead previous{0, chunk.tsUsec};
        for (const RxRead &read : chunk.laterReads) {
            QVERIFY(read.offset > previous.offset && read.offset < chunk.data.size());
            QVERIFY(read.tsUsec >= previous.tsUsec || read.tsUsec < chunk.tsUsec); // or past midnight
            previous = read;
        }
        mostReads = std::max(mostReads, int(chunk.laterReads.size()));
    }
    QVERIFY2(mostReads >= 3, qPrintable(link.received.events.join(' ')));

    link.reader.setReadTimesKept(false);
    const int before = link.received.chunks.size();
    SteadySender plain(link.pty, 10, 20, 15);
    QTRY_COMPARE(link.received.all().size(), 300);
    for (int i = before; i < link.received.chunks.size(); ++i)
        QVERIFY(link.received.chunks[i].laterReads.isEmpty());
}

void TestReaderThread::joinIsPrompt_data()
{
    QTest::addColumn<QString>("state");
    QTest::newRow("idle in a read") << "idle";
    QTest::newRow("sleeping the wait") << "wait";
    QTest::newRow("slow steady stream") << "stream";
}

void TestReaderThread::joinIsPrompt()
{
    QFETCH(QString, state);
    Link link(1200); // waits of 200 ms
    link.reader.start();
    QTest::qWait(200);
    // The idle and wait states use a count of 0, so their sender thread ends at once without
    // writing.
    SteadySender sender(link.pty, 1, 20, state == QLatin1String("stream") ? -1 : 0);
    if (state == QLatin1String("wait"))
        QVERIFY(link.pty.write("x"));
    // After 50 ms the single byte has been read and the 200 ms wait is still running. In 700 ms
    // the stream sends about 35 bytes with no long pause, so its chunk is still open.
    QTest::qWait(state == QLatin1String("stream") ? 700 : 50);
    QElapsedTimer timer;
    timer.start();
    link.reader.join();
    const qint64 took = timer.elapsed();
    // Shorter than both the 200 ms wait and the read timeout, so join has to cut them short.
    QVERIFY2(took < 100, qPrintable(QStringLiteral("join took %1 ms").arg(took)));
    QVERIFY(link.reader.isFinished());
}

// Bytes taken before the device went away are posted, then the failure.
void TestReaderThread::vanishingDevicePostsGatheredBytesFirst()
{
    Link link(1200);
    QVERIFY(link.pty.write(QByteArray(100, 'v')));
    // All the bytes must be waiting before the reader starts, so that its first read can take them
    // together.
    QTRY_COMPARE(link.port.bytesWaiting(), 100);
    link.reader.start();
    QTest::qWait(50); // first read done, sleeping the 200 ms wait
    link.pty.closeMaster();
    QTRY_COMPARE(link.received.events.size(), 2);
    QCOMPARE(link.received.events[0], QStringLiteral("chunk:100"));
    QVERIFY2(link.received.events[1].startsWith(QLatin1String("exception:")),
             qPrintable(link.received.events[1]));
    QVERIFY(link.received.events[1].size() > int(strlen("exception:")));
    QTRY_VERIFY(link.reader.isFinished()); // the loop ended, no spinning on the dead port
}

void TestReaderThread::largeTransferArrivesInOrder()
{
    Link link(115200);
    QByteArray data(300000, Qt::Uninitialized);
    // A fixed seed gives the same bytes on every run.
    QRandomGenerator random(20240611);
    for (char &c : data)
        c = char(random.bounded(256));
    link.reader.start();
    std::thread device([&] { link.pty.write(data); });
    QTRY_COMPARE_WITH_TIMEOUT(link.received.all().size(), data.size(), 20000);
    device.join();
    // Where the chunks are cut depends on timing, so only the joined bytes are compared.
    QVERIFY(link.received.all() == data);
    for (const RxChunk &chunk : link.received.chunks)
        QVERIFY(!chunk.data.isEmpty());
    QCOMPARE(link.received.events.filter(QStringLiteral("exception")).size(), 0);
}

// No window system is needed, but the application object still provides the event loop that
// delivers the queued posts.
QTEST_GUILESS_MAIN(TestReaderThread)
#include "tst_readerthread.moc"
