// tests/tst_loopsendthread.cpp — the periodic-send pacer: first trigger at once, prompt stops.
#include "transmit/loopsendthread.h"

#include <QtTest>

#include <QElapsedTimer>

#include <atomic>

namespace
{

// Counts triggers on the worker thread itself (direct connection), so no event loop is involved and a
// trigger emitted after join() returned is seen as such.
struct Counter {
    std::atomic<int> triggers{0};
    std::atomic<bool> joined{false};
    std::atomic<int> late{0};

    void attach(LoopSendThread &thread)
    {
        QObject::connect(
            &thread, &LoopSendThread::trigger, &thread,
            [this] {
                ++triggers;
                if (joined)
                    ++late;
            },
            Qt::DirectConnection);
    }
};

bool waitFor(const std::atomic<int> &value, int atLeast, int ms = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (value < atLeast && timer.elapsed() < ms)
        QThread::usleep(200);
    return value >= atLeast;
}

} // namespace

class TestLoopSendThread : public QObject
{
    Q_OBJECT
private slots:
    void firstTriggerAtOnce();
    void periodRoughlyKept();
    void joinWakesLongPause();
    void noTriggerAfterJoin();
    void startWhileRunningKeepsPeriod();
    void restartAfterStop();
    void destructorStops();
};

void TestLoopSendThread::firstTriggerAtOnce()
{
    LoopSendThread thread;
    Counter counter;
    counter.attach(thread);
    thread.start(999.999);
    QVERIFY(waitFor(counter.triggers, 1, 2000));
    thread.join();
    QCOMPARE(counter.triggers.load(), 1);
}

void TestLoopSendThread::periodRoughlyKept()
{
    LoopSendThread thread;
    Counter counter;
    counter.attach(thread);
    QElapsedTimer timer;
    timer.start();
    thread.start(0.01);
    QThread::msleep(300);
    thread.join();
    const qint64 elapsed = timer.elapsed();
    const int n = counter.triggers;
    // Deadlines come every 10 ms from the start: never more triggers than deadlines, and on a busy
    // machine still well over half of them.
    QVERIFY2(n <= elapsed / 10 + 2, qPrintable(QString("%1 triggers in %2 ms").arg(n).arg(elapsed)));
    QVERIFY2(n >= 15, qPrintable(QString("%1 triggers in %2 ms").arg(n).arg(elapsed)));
}

void TestLoopSendThread::joinWakesLongPause()
{
    LoopSendThread thread;
    Counter counter;
    counter.attach(thread);
    thread.start(999.999);
    QVERIFY(waitFor(counter.triggers, 1));
    QThread::msleep(20); // well inside the pause
    QElapsedTimer timer;
    timer.start();
    thread.join();
    QVERIFY2(timer.elapsed() < 50, qPrintable(QString::number(timer.elapsed())));
    QVERIFY(thread.isFinished());
}

void TestLoopSendThread::noTriggerAfterJoin()
{
    LoopSendThread thread;
    Counter counter;
    counter.attach(thread);
    for (int round = 0; round < 50; ++round) {
        counter.joined = false;
        thread.start(0.001);
        QThread::usleep(200 * (round % 10)); // stop at varying points, including before run() starts
        thread.join();
        counter.joined = true;
        QThread::usleep(2000);
    }
    QCOMPARE(counter.late.load(), 0);
}

void TestLoopSendThread::startWhileRunningKeepsPeriod()
{
    LoopSendThread thread;
    Counter counter;
    counter.attach(thread);
    thread.start(999.999);
    QVERIFY(waitFor(counter.triggers, 1));
    thread.start(0.01); // ignored: the running loop keeps its long period
    QThread::msleep(100);
    QCOMPARE(counter.triggers.load(), 1);
    thread.join();
}

void TestLoopSendThread::restartAfterStop()
{
    LoopSendThread thread;
    Counter counter;
    counter.attach(thread);
    thread.start(999.999);
    QVERIFY(waitFor(counter.triggers, 1));
    thread.join();
    thread.join(); // a second join leaves a spare wake behind: the next pause must not end early
    thread.start(999.999);
    QVERIFY(waitFor(counter.triggers, 2));
    QThread::msleep(100);
    QCOMPARE(counter.triggers.load(), 2);
    thread.join();
    thread.start(0.01);
    QVERIFY(waitFor(counter.triggers, 5));
    thread.join();
}

void TestLoopSendThread::destructorStops()
{
    auto *thread = new LoopSendThread;
    Counter counter;
    counter.attach(*thread);
    thread->start(999.999);
    QVERIFY(waitFor(counter.triggers, 1));
    QElapsedTimer timer;
    timer.start();
    delete thread;
    QVERIFY2(timer.elapsed() < 50, qPrintable(QString::number(timer.elapsed())));
}

QTEST_GUILESS_MAIN(TestLoopSendThread)
#include "tst_loopsendthread.moc"
