// The send queue without a window, over a pseudo-terminal: sends go out in the order asked for, each
// echoed when its turn comes; cancelling drops the waiting ones unechoed and cuts the running one short;
// progress shows only for a send still going after the delay, beside its origin; a file is echoed once
// ready and followed by its notice, or fails as the file's own failure; a first write that fails is the
// caller's.
#include "ptypair.h"

#include "persist/failure.h"
#include "serial/serialport.h"
#include "transmit/filesource.h"
#include "transmit/sendqueue.h"
#include "transmit/sendwriter.h"

#include <QLocale>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>

namespace
{

PendingSend bytesSend(const QByteArray &bytes, const QString &echo)
{
    PendingSend send;
    send.bytes = bytes;
    send.echo = echo;
    return send;
}

// Reads the port's bytes on a thread of its own, at most `bytesPerTick` every `tickMs`, until stopped.
class Device
{
public:
    Device(PtyPair &pty, int bytesPerTick, int tickMs)
        : _pty(pty), _bytesPerTick(bytesPerTick), _tickMs(tickMs)
    {
    }
    ~Device() { stop(); }
    void start()
    {
        _thread = std::thread([this] {
            while (_running) {
                QByteArray buffer(_bytesPerTick, Qt::Uninitialized);
                const ssize_t n = ::read(_pty.masterFd(), buffer.data(), size_t(buffer.size()));
                if (n > 0)
                    _received.append(buffer.constData(), int(n));
                std::this_thread::sleep_for(std::chrono::milliseconds(_tickMs));
            }
        });
    }
    QByteArray stop()
    {
        _running = false;
        if (_thread.joinable())
            _thread.join();
        return _received + _pty.readAll();
    }

private:
    PtyPair &_pty;
    const int _bytesPerTick;
    const int _tickMs;
    std::atomic<bool> _running{true};
    QByteArray _received;
    std::thread _thread;
};

} // namespace

class TestSendQueue : public QObject
{
    Q_OBJECT

private:
    // The queue's reports in order, as the window would show them.
    void record()
    {
        connect(queue.get(), &SendQueue::echo, this, [this](const QString &line) { reports << line; });
        connect(queue.get(), &SendQueue::ended, this, [this] { reports << QStringLiteral("ended"); });
        connect(queue.get(), &SendQueue::failed, this, [this](const QString &message, QWidget *, bool file) {
            reports << QStringLiteral("%1 failed: %2").arg(file ? "file" : "port", message);
        });
        connect(queue.get(), &SendQueue::wentOut, this, [this](qint64 bytes) { wentOut += bytes; });
    }

    std::unique_ptr<PtyPair> pty;
    std::unique_ptr<SerialPort> port;
    std::unique_ptr<SendWriter> writer;
    std::unique_ptr<SendQueue> queue;
    QStringList reports;
    qint64 wentOut = 0;

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void sendsGoOutInTurnEachEchoedWhenItsTurnComes();
    void cancelDropsWaitingSendsAndCutsTheRunningOneShort();
    void progressShowsOnlyForASendStillGoing();
    void filesAreEchoedWhenReady_data();
    void filesAreEchoedWhenReady();
    void firstWriteFailureIsTheCallers();
};

void TestSendQueue::initTestCase()
{
    qRegisterMetaType<QWidget *>(); // the origins the spies take from the signals
}

void TestSendQueue::init()
{
    pty = std::make_unique<PtyPair>();
    port = std::make_unique<SerialPort>();
    port->setPortName(pty->slavePath());
    port->setBaudRate(115200);
    port->open();
    QVERIFY(port->isOpen());
    writer = std::make_unique<SendWriter>(*port);
    queue = std::make_unique<SendQueue>(*writer);
    reports.clear();
    wentOut = 0;
    record();
}

void TestSendQueue::cleanup()
{
    queue.reset();
    writer.reset();
    port.reset();
    pty.reset();
}

void TestSendQueue::sendsGoOutInTurnEachEchoedWhenItsTurnComes()
{
    const QByteArray big(200000, 'a');
    queue->add(bytesSend(big, QStringLiteral("big")));
    queue->add(bytesSend("B", QStringLiteral("B")));
    queue->add(bytesSend("C", QString())); // unechoed
    queue->add(bytesSend("D", QStringLiteral("D")));
    // The device has read nothing: the big one is under way, the others wait unechoed.
    QCOMPARE(reports, QStringList{"big"});
    QVERIFY(wentOut < big.size());
    QVERIFY(!queue->idle());

    Device device(*pty, 64 * 1024, 1);
    device.start();
    QTRY_VERIFY_WITH_TIMEOUT(queue->idle(), 10000);
    QCOMPARE(reports, (QStringList{"big", "ended", "B", "D"}));
    QCOMPARE(wentOut, big.size() + 3);
    QCOMPARE(device.stop(), big + "BCD");
}

void TestSendQueue::cancelDropsWaitingSendsAndCutsTheRunningOneShort()
{
    Device device(*pty, 1024, 10);
    device.start();
    queue->add(bytesSend(QByteArray(200000, 'a'), QStringLiteral("big")));
    queue->add(bytesSend("B", QStringLiteral("B")));
    QTRY_VERIFY(wentOut > 2048); // some pieces went out
    queue->cancel();
    QTRY_VERIFY(queue->idle());
    QCOMPARE(reports.size(), 3);
    QCOMPARE(reports.mid(0, 2), (QStringList{"big", "ended"}));
    QCOMPARE(reports.at(2), QStringLiteral("\u2026 (cancelled after %1 of 200,000 bytes)")
                                .arg(QLocale(QLocale::English).toString(wentOut)));
    const QByteArray received = device.stop();
    QCOMPARE(received, QByteArray(int(wentOut), 'a')); // exactly what was counted, and nothing of B
}

void TestSendQueue::progressShowsOnlyForASendStillGoing()
{
    QWidget fast;
    QWidget slow;
    QSignalSpy due(queue.get(), &SendQueue::progressDue);
    Device device(*pty, 64 * 1024, 1);
    device.start();
    queue->setOrigin(&fast);
    queue->add(bytesSend(QByteArray(100000, 'f'), QString()));
    QVERIFY(!queue->idle());    // more than the port takes at once
    QTRY_VERIFY(queue->idle()); // and done long before the delay
    QTest::qWait(SendQueue::PROGRESS_DELAY_MS + 300);
    QCOMPARE(due.count(), 0);
    device.stop();

    Device slowDevice(*pty, 1024, 10);
    slowDevice.start();
    queue->setOrigin(&slow);
    queue->add(bytesSend(QByteArray(200000, 's'), QString()));
    QVERIFY(due.wait(SendQueue::PROGRESS_DELAY_MS + 2000));
    QCOMPARE(due.count(), 1);
    QCOMPARE(due.at(0).at(0).value<QWidget *>(), &slow);
    QVERIFY(due.at(0).at(1).toLongLong() > 0);
    QCOMPARE(due.at(0).at(2).toLongLong(), 200000);
    queue->cancel();
    QTRY_VERIFY(queue->idle());
}

void TestSendQueue::filesAreEchoedWhenReady_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("reports");
    QTest::newRow("binary") << "BF" << QByteArray("\x01\x02\x03", 3)
                            << QStringList{"sending", "ended", "3 bytes sent"};
    QTest::newRow("text that does not decode")
        << "AF" << QByteArray("\xC3\x28")
        << QStringList{"ended", "file failed: "}; // nothing shown before the failure
}

void TestSendQueue::filesAreEchoedWhenReady()
{
    QFETCH(QString, mode);
    QFETCH(QByteArray, content);
    QFETCH(QStringList, reports);
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("payload")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    PendingSend send;
    send.file = openFileSource(file.fileName(), quickSendForm(mode));
    send.echo = QStringLiteral("sending");
    send.fileNotice = true;
    queue->add(std::move(send));
    QVERIFY(this->reports.isEmpty()); // echoed once the writer has it ready
    QTRY_VERIFY(queue->idle());
    QCOMPARE(this->reports.size(), reports.size());
    for (int i = 0; i < reports.size(); ++i)
        QVERIFY2(this->reports.at(i).startsWith(reports.at(i)), qPrintable(this->reports.at(i)));
    if (mode == QLatin1String("BF"))
        QCOMPARE(pty->readExactly(3, 2000), content);
}

void TestSendQueue::firstWriteFailureIsTheCallers()
{
    pty->closeMaster();
    QVERIFY_EXCEPTION_THROWN(queue->add(bytesSend("x", QStringLiteral("x"))), Failure);
    QCOMPARE(reports, QStringList{"x"}); // echoed, then refused
    QVERIFY(queue->idle());
    QCOMPARE(wentOut, 0);
}

QTEST_MAIN(TestSendQueue)
#include "tst_sendqueue.moc"
