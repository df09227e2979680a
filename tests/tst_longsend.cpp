// Long sends to a device that reads slowly: the window keeps answering and showing what arrives while
// the bytes go out in order; cancelling, closing the port and a vanished device each stop the send at
// once, with the TX counter, the echo and the file's notice all telling exactly what went out.
#include "ptypair.h"
#include "windowfixture.h"

#include "transmit/sendqueue.h"
#include "transmit/sendwriter.h"
#include "widgets/animationswitchbutton.h"
#include "widgets/sendprogress.h"

#include <QLocale>
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
#include <QTextCodec>
#endif

#include <atomic>
#include <thread>

namespace
{

// The device: takes about 50 KB/s from the port until stopped, and remembers every byte.
class SlowDevice
{
public:
    explicit SlowDevice(PtyPair &pty) : _pty(pty)
    {
        _thread = std::thread([this] {
            while (_running) {
                char buffer[1024];
                const ssize_t n = ::read(_pty.masterFd(), buffer, sizeof buffer);
                if (n > 0)
                    _received.append(buffer, int(n));
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
    }
    ~SlowDevice() { stop(); }
    // Stops reading; what the port sent since then stays in the pty's buffer.
    QByteArray stop()
    {
        _running = false;
        if (_thread.joinable())
            _thread.join();
        return _received;
    }

private:
    PtyPair &_pty;
    std::atomic<bool> _running{true};
    QByteArray _received;
    std::thread _thread;
};

QByteArray pattern(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char(i * 7 + i / 251);
    return bytes;
}

QString grouped(quint64 n)
{
    return QLocale(QLocale::English).toString(n);
}

QPushButton *cancelButton(MainWindow &w)
{
    for (QPushButton *button : part<SendProgress>(w, "sendProgress")->findChildren<QPushButton *>())
        if (button->accessibleName() == QLatin1String("Cancel send"))
            return button;
    return nullptr;
}

} // namespace

class TestLongSend : public QObject
{
    Q_OBJECT

private:
    // Quick-send row `row`, named `name`, sends a file of these bytes (BF mode).
    bool fileRow(int row, const QString &name, const QByteArray &bytes)
    {
        QFile out(files.filePath(name + QStringLiteral(".bin")));
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
            return false;
        out.close();
        w->initQuickSendButton(row, name, QStringLiteral("BF"), out.fileName());
        return true;
    }

    QTemporaryDir files;
    std::unique_ptr<PtyPair> pty;
    std::unique_ptr<MainWindow> w;

private slots:
    void initTestCase()
    {
        useTemporaryHome();
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
        // The test machine's locale may be C; the program runs in a UTF-8 locale on Linux (Qt 6 assumes one).
        QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
#endif
    }
    void init();
    void cleanup();

    void windowAnswersAndSendsQueueInOrder();
    void stoppingMidSendCountsExactly_data();
    void stoppingMidSendCountsExactly();
    void closingTheWindowStopsTheSend();
    void filesGoOutByteForByte_data();
    void filesGoOutByteForByte();
    void fileCutShortMidSendFails();
};

void TestLongSend::init()
{
    forgetSettings();
    pty = std::make_unique<PtyPair>();
    w = std::make_unique<MainWindow>();
    part<QComboBox>(*w, "cmbBaudRate")->setCurrentText(QStringLiteral("115200"));
    part<Combo>(*w, "cmbPort")->setCurrentText(pty->slavePath());
    w->onOpen(true);
    QVERIFY(w->link().isOpen());
}

void TestLongSend::cleanup()
{
    BalloonTip::hideBalloon();
    w.reset();
    pty.reset();
}

void TestLongSend::windowAnswersAndSendsQueueInOrder()
{
    const QByteArray file = pattern(120000);
    QVERIFY(fileRow(0, QStringLiteral("image"), file));
    SlowDevice device(*pty);
    w->onQuickSend(0);
    // Queued behind the file, never inside it.
    part<QRadioButton>(*w, "rdoHEX")->setChecked(true);
    part<QTextEdit>(*w, "txtEdtInput")->setPlainText(QStringLiteral("55 AA"));
    w->onSend();
    QVERIFY(w->sendQueue().writing());

    // Meanwhile the window shows what the device sends, and the long send its progress.
    QVERIFY(pty->write("ping"));
    QTRY_COMPARE(w->logSink().receivedCount(), quint64(4));
    QTRY_VERIFY(!part<SendProgress>(*w, "sendProgress")->isHidden());
    QVERIFY(w->sendQueue().writing());
    QVERIFY(cancelButton(*w));
    QVERIFY2(part<SendProgress>(*w, "sendProgress")->text().startsWith(QLatin1String("Sending ")),
             qPrintable(part<SendProgress>(*w, "sendProgress")->text()));
    QVERIFY(part<SendProgress>(*w, "sendProgress")->text().endsWith(QStringLiteral(" of 120,000 bytes")));

    QTRY_VERIFY_WITH_TIMEOUT(w->sendQueue().idle(), 10000);
    QCOMPARE(device.stop() + pty->readAll(), file + QByteArray("\x55\xAA"));
    QVERIFY(part<SendProgress>(*w, "sendProgress")->isHidden());
    QCOMPARE(w->logSink().sentCount(), quint64(file.size() + 2));
    const QStringList lines = part<LogEdit>(*w, "txtEdtOutput")->toPlainText().split(QLatin1Char('\n'));
    QCOMPARE(lines.value(0),
             QStringLiteral("sending %1 [BF]").arg(files.filePath(QStringLiteral("image.bin"))));
    QCOMPARE(lines.value(1), QStringLiteral("70 69 6E 67 ")); // shown while the file went out
    QCOMPARE(lines.value(2), QStringLiteral("120000 bytes sent"));
    QCOMPARE(lines.value(3), QStringLiteral("55 AA ")); // echoed when its turn came
    QVERIFY(balloonTexts().isEmpty());
}

void TestLongSend::stoppingMidSendCountsExactly_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("cancel") << "cancel";
    QTest::newRow("close the port") << "close";
    QTest::newRow("device vanishes") << "vanish";
}

void TestLongSend::stoppingMidSendCountsExactly()
{
    QFETCH(QString, how);
    const QByteArray file = pattern(200000);
    QVERIFY(fileRow(2, QStringLiteral("flash"), file));
    SlowDevice device(*pty);
    w->onQuickSend(2);
    QTRY_VERIFY(!part<SendProgress>(*w, "sendProgress")->isHidden());

    QByteArray received;
    if (how == QLatin1String("cancel")) {
        cancelButton(*w)->click();
        QVERIFY(w->link().isOpen());
    } else if (how == QLatin1String("close")) {
        part<AnimationSwitchButton>(*w, "asbtnOpen")->setChecked(false);
        w->onOpen(false);
    } else {
        received = device.stop();
        pty->closeMaster();
        QTRY_VERIFY(!w->link().isOpen());
    }
    QVERIFY(!w->sendQueue().writing()); // stopped at once, not after the rest went out
    QTRY_VERIFY(w->sendQueue().idle());
    QVERIFY(part<SendProgress>(*w, "sendProgress")->isHidden());

    const quint64 sent = w->logSink().sentCount();
    QVERIFY(sent > 0 && sent < quint64(file.size()));
    if (how != QLatin1String("vanish")) {
        // The device reads exactly what was counted, and the file's own bytes in order.
        // Bytes the port wrote may still be on their way through the pty: wait for them, not for more.
        received = device.stop();
        received += pty->readExactly(int(sent) - received.size(), 5000);
        received += pty->readExactly(1, 100); // and nothing beyond what was counted
        QCOMPARE(quint64(received.size()), sent);
        QVERIFY(file.startsWith(received));
    }
    const QStringList lines = part<LogEdit>(*w, "txtEdtOutput")->toPlainText().split(QLatin1Char('\n'));
    const QString cut = how == QLatin1String("cancel") || how == QLatin1String("close")
                            ? QStringLiteral("cancelled")
                            : QStringLiteral("");
    QVERIFY2(lines.value(1).startsWith(QStringLiteral("\u2026 (") + cut), qPrintable(lines.value(1)));
    QVERIFY2(lines.value(1).endsWith(QStringLiteral(" after %1 of 200,000 bytes)").arg(grouped(sent))),
             qPrintable(lines.value(1)));
    // A vanished device may fail the write before the port is closed: then no notice follows.
    if (lines.value(1).startsWith(QStringLiteral("\u2026 (failed")))
        QCOMPARE(lines.value(2), QString());
    else
        QCOMPARE(lines.value(2), QStringLiteral("%1 bytes sent").arg(sent));
    if (how == QLatin1String("vanish"))
        QCOMPARE(balloonTexts().value(0), QStringLiteral("Read Failed"));
    else
        QVERIFY(balloonTexts().isEmpty());
}

void TestLongSend::closingTheWindowStopsTheSend()
{
    SlowDevice device(*pty);
    part<QRadioButton>(*w, "rdoASC")->setChecked(true);
    part<QTextEdit>(*w, "txtEdtInput")->setPlainText(QString(100000, QLatin1Char('t')));
    w->onSend();
    QVERIFY(w->sendQueue().writing());
    const quint64 atOnce = w->logSink().sentCount();
    QTRY_VERIFY(w->logSink().sentCount() > atOnce); // the writer is under way
    w->close();
    QVERIFY(!w->sendQueue().writing());
    QVERIFY(!w->link().isOpen());
    w.reset(); // no writer left touching the port or posting to a window that is gone
    const QByteArray received = device.stop() + pty->readAll();
    QVERIFY(received.size() < 100000);
    QCOMPARE(received, QByteArray(received.size(), 't'));
}

// Many pieces of the file, each read as it goes out; text converted across the ends of the pieces.
void TestLongSend::filesGoOutByteForByte_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("sent");
    const QByteArray binary = pattern(1500000);
    QTest::newRow("BF") << "BF" << binary << binary;
    QByteArray text;
    for (int line = 0; text.size() < 1500000; ++line)
        text += "line " + QByteArray::number(line) + (line % 3 ? " caf\xC3\xA9\r\n" : " \xC3\xBF\r");
    QTest::newRow("AF") << "AF" << text
                        << QString::fromUtf8(text)
                               .replace(QLatin1String("\r\n"), QLatin1String("\n"))
                               .replace(QLatin1Char('\r'), QLatin1Char('\n'))
                               .toLatin1();
}

void TestLongSend::filesGoOutByteForByte()
{
    QFETCH(QString, mode);
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, sent);
    part<QComboBox>(*w, "cmbBaudRate")->setCurrentText(QStringLiteral("4000000"));
    QVERIFY(fileRow(1, QStringLiteral("file"), file));
    w->initQuickSendButton(1, QStringLiteral("file"), mode, files.filePath(QStringLiteral("file.bin")));
    w->onQuickSend(1);
    QCOMPARE(pty->readExactly(int(sent.size()), 20000), sent);
    QTRY_VERIFY(w->sendQueue().idle());
    QVERIFY(pty->readExactly(1, 100).isEmpty());
    QCOMPARE(w->logSink().sentCount(), quint64(sent.size()));
    const QStringList lines = part<LogEdit>(*w, "txtEdtOutput")->toPlainText().split(QLatin1Char('\n'));
    QCOMPARE(lines.value(1), QStringLiteral("%1 bytes sent").arg(sent.size()));
    QVERIFY(balloonTexts().isEmpty());
}

// The file shrinks under the send, as when another program rewrites it or its drive goes away: the
// send ends there with the file's failure, never as if all of it had gone out, and the port stays.
void TestLongSend::fileCutShortMidSendFails()
{
    const QByteArray file = pattern(200000);
    QVERIFY(fileRow(2, QStringLiteral("flash"), file));
    SlowDevice device(*pty);
    w->onQuickSend(2);
    QTRY_VERIFY(!part<SendProgress>(*w, "sendProgress")->isHidden());
    QVERIFY(QFile::resize(files.filePath(QStringLiteral("flash.bin")), 1000));
    QTRY_VERIFY(w->sendQueue().idle());
    QVERIFY(w->link().isOpen());

    const quint64 sent = w->logSink().sentCount();
    QVERIFY(sent > 1000 && sent < quint64(file.size()));
    const QStringList lines = part<LogEdit>(*w, "txtEdtOutput")->toPlainText().split(QLatin1Char('\n'));
    QCOMPARE(lines.value(1), QStringLiteral("\u2026 (failed after %1 of 200,000 bytes)").arg(grouped(sent)));
    QCOMPARE(lines.value(2), QString()); // no "bytes sent"
    QCOMPARE(balloonTexts().value(0), QStringLiteral("Send Failed"));
    QVERIFY2(balloonTexts().value(1).contains(QStringLiteral("became shorter")),
             qPrintable(balloonTexts().value(1)));
    QByteArray received = device.stop();
    received += pty->readExactly(int(sent) - received.size(), 5000);
    QCOMPARE(received, file.left(int(sent)));
}

QTEST_MAIN(TestLongSend)
#include "tst_longsend.moc"
