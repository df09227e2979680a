// tests/tst_rxbacklog.cpp — received chunks on their way to the log pane: when a flush is due, how much
// one flush takes, how the time a flush took sets the next one's share, and how shown chunks leave.
#include "log/pane/rxbacklog.h"

#include <QtTest>

namespace
{

const int CHUNK = 4096;

// `count` chunks of 4 KiB sharing one buffer; each chunk's time is its place among them.
void queue(RxBacklog &backlog, int count)
{
    const QByteArray data(CHUNK, 'x');
    for (int i = 0; i < count; ++i)
        backlog.append(RxChunk{i, data});
}

} // namespace

class TestRxBacklog : public QObject
{
    Q_OBJECT

private slots:
    void flushDelay_data();
    void flushDelay();
    void budgetAimsAtEightMs_data();
    void budgetAimsAtEightMs();
    void flushTakesWithinBudget_data();
    void flushTakesWithinBudget();
    void flushIsDueOnce();
    void shownFrontIsGivenBack_data();
    void shownFrontIsGivenBack();
};

void TestRxBacklog::flushDelay_data()
{
    QTest::addColumn<qint64>("sinceLast");
    QTest::addColumn<qint64>("delay");
    QTest::newRow("just flushed: a whole frame") << qint64(0) << RX_FRAME_MS;
    QTest::newRow("mid-frame: the rest of it") << qint64(5) << RX_FRAME_MS - 5;
    QTest::newRow("a frame ago: at once") << RX_FRAME_MS << qint64(0);
    QTest::newRow("quiet spell: at once") << qint64(60000) << qint64(0);
}

void TestRxBacklog::flushDelay()
{
    QFETCH(qint64, sinceLast);
    QFETCH(qint64, delay);
    QCOMPARE(rxFlushDelayMs(sinceLast), delay);
}

void TestRxBacklog::budgetAimsAtEightMs_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<qint64>("elapsedNs");
    QTest::addColumn<qint64>("budget");
    QTest::newRow("took 8 ms: the same again") << qint64(65536) << qint64(8000000) << qint64(65536);
    QTest::newRow("took 16 ms: half") << qint64(65536) << qint64(16000000) << qint64(32768);
    QTest::newRow("took 1 ms: eight times") << qint64(65536) << qint64(1000000) << qint64(524288);
    QTest::newRow("slow machine: never under 4 KiB") << qint64(4096) << qint64(50000000) << qint64(4096);
    QTest::newRow("fast machine: never over 4 MiB") << qint64(4194304) << qint64(1000000) << qint64(4194304);
    QTest::newRow("under a microsecond counts as one") << qint64(100) << qint64(0) << qint64(800000);
}

void TestRxBacklog::budgetAimsAtEightMs()
{
    QFETCH(qint64, bytes);
    QFETCH(qint64, elapsedNs);
    QFETCH(qint64, budget);
    QCOMPARE(rxFlushBudget(bytes, elapsedNs), budget);
}

// The first flush, before any was measured, takes 64 KiB: chunks until their bytes reach it, the one
// that crosses it included, and always one, however large.
void TestRxBacklog::flushTakesWithinBudget_data()
{
    QTest::addColumn<QVector<int>>("sizes");
    QTest::addColumn<int>("taken");
    QTest::newRow("none waiting") << QVector<int>{} << 0;
    QTest::newRow("all fit") << QVector<int>{100, 200, 300} << 3;
    QTest::newRow("stops at the budget") << QVector<int>(20, CHUNK) << 16;
    QTest::newRow("the chunk across it goes too") << QVector<int>{60000, 8000, 10} << 2;
    QTest::newRow("one larger than the budget") << QVector<int>{100000, 10} << 1;
}

void TestRxBacklog::flushTakesWithinBudget()
{
    QFETCH(QVector<int>, sizes);
    QFETCH(int, taken);
    RxBacklog backlog;
    for (int i = 0; i < sizes.size(); ++i)
        backlog.append(RxChunk{i, QByteArray(sizes[i], 'x')});
    const RxBacklog::Batch batch = backlog.beginFlush();
    QCOMPARE(batch.size(), taken);
    qint64 bytes = 0;
    for (int i = 0; i < taken; ++i) {
        QCOMPARE(batch.first[i].tsUsec, qint64(i));
        bytes += sizes[i];
    }
    QCOMPARE(batch.bytes, bytes);

    // The rest waits, and a line that must follow it gets all of it at once, whatever the budget.
    backlog.drop(batch);
    const RxBacklog::Batch rest = backlog.all();
    QCOMPARE(rest.size(), sizes.size() - taken);
    if (!rest.isEmpty())
        QCOMPARE(rest.first->tsUsec, qint64(taken));
    backlog.drop(rest);
    QCOMPARE(backlog.stored(), 0);
}

// A flush is asked for by the first chunk only, until one begins; one that leaves chunks makes the next
// due at once, without another request.
void TestRxBacklog::flushIsDueOnce()
{
    RxBacklog backlog;
    QCOMPARE(backlog.append(RxChunk{0, QByteArray(CHUNK, 'x')}), std::optional<qint64>(0)); // never flushed
    QVERIFY(!backlog.append(RxChunk{1, QByteArray(CHUNK, 'x')}));

    RxBacklog::Batch batch = backlog.beginFlush();
    QCOMPARE(batch.size(), 2);
    QVERIFY(!backlog.endFlush(batch));
    const std::optional<qint64> delay = backlog.append(RxChunk{2, QByteArray(CHUNK, 'x')});
    QVERIFY(delay && *delay <= RX_FRAME_MS);

    // Far more than any budget: the flush leaves some, and the next is already due.
    queue(backlog, 4096);
    batch = backlog.beginFlush();
    QVERIFY(backlog.endFlush(batch));
    QVERIFY(!backlog.append(RxChunk{-1, QByteArray(1, 'x')}));

    // A flush with nothing to show, after a line took the backlog, leaves none due.
    backlog.drop(backlog.all());
    QVERIFY(backlog.beginFlush().isEmpty());
    QVERIFY(backlog.append(RxChunk{-1, QByteArray(1, 'x')}));
}

void TestRxBacklog::shownFrontIsGivenBack_data()
{
    QTest::addColumn<int>("queued");
    QTest::addColumn<int>("flushes"); // 16 chunks each
    QTest::addColumn<int>("stored");
    QTest::newRow("all shown: nothing kept") << 20 << 2 << 0;
    QTest::newRow("a short front stays") << 100 << 1 << 100;
    QTest::newRow("1024 shown stay") << 2000 << 64 << 2000;
    QTest::newRow("past 1024 and half: given back") << 2000 << 65 << 2000 - 65 * 16;
    QTest::newRow("past 1024, under half: stays") << 3000 << 65 << 3000;
}

void TestRxBacklog::shownFrontIsGivenBack()
{
    QFETCH(int, queued);
    QFETCH(int, flushes);
    QFETCH(int, stored);
    RxBacklog backlog;
    queue(backlog, queued);
    // drop() keeps the first budget, so each flush takes 16 chunks.
    for (int i = 0; i < flushes; ++i)
        backlog.drop(backlog.beginFlush());
    QCOMPARE(backlog.stored(), stored);
    const int shown = std::min(queued, flushes * 16);
    const RxBacklog::Batch rest = backlog.all();
    QCOMPARE(rest.size(), queued - shown);
    if (!rest.isEmpty()) {
        QCOMPARE(rest.first->tsUsec, qint64(shown)); // the oldest waiting chunk, wherever the front went
        QCOMPARE((rest.end - 1)->tsUsec, qint64(queued - 1));
    }
}

QTEST_APPLESS_MAIN(TestRxBacklog)
#include "tst_rxbacklog.moc"
