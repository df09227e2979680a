// File transfers through the real window, lrzsz playing the device on a pseudo-terminal: each protocol
// sends from the "Send file with…" menu and receives from the "Receive files with…" menu, the file
// dialogs answered as a user does; the log gets the start and end lines and none of the protocol's
// bytes, nor does the log file; the counters count every byte; the progress shows and its Cancel
// ends the transfer on both sides.
#include "tests/lrzszdevice.h"
#include "tests/ptypair.h"
#include "tests/windowfixture.h"

#include "transfer/transfersession.h"
#include "widgets/animationswitchbutton.h"
#include "widgets/sendprogress.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QTextEdit>

namespace
{

// Answers the next file dialog with `path` (a file, or a folder for a folder dialog) as a user typing it
// and pressing Open; one still open seconds later is cancelled, so a fault fails the case.
class DialogAnswer
{
public:
    explicit DialogAnswer(const QString &path) : _path(path)
    {
        QObject::connect(&_timer, &QTimer::timeout, &_timer, [this] { look(); });
        _timer.start(10);
    }

private:
    void look()
    {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        if (!_clock.isValid()) {
            _clock.start();
            if (auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                name->setText(_path);
            else
                dialog->selectFile(_path);
            static_cast<QDialog *>(dialog)->accept();
        } else if (_clock.elapsed() > 5000) {
            dialog->reject();
        }
    }

    const QString _path;
    QTimer _timer;
    QElapsedTimer _clock;
};

QByteArray randomBytes(int n)
{
    QByteArray bytes(n, Qt::Uninitialized);
    for (int i = 0; i < n; ++i)
        bytes[i] = char(i < 256 ? i : int(QRandomGenerator::global()->bounded(256)));
    return bytes;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

struct Case {
    const char *entry;     // the menu entry's object name after "actionSendWith" / "actionReceiveWith"
    QStringList receiving; // the device's program that receives, in its folder
    QStringList sending;   // the device's program that sends data.bin
    QString stored;        // the name a received file gets
    bool padded;           // XMODEM: the file keeps its last block's padding
};

const Case CASES[] = {
    {"XmodemChecksum", {"rx", "-b", "data.bin"}, {"sx", "-b", "data.bin"}, "received.bin", true},
    {"XmodemCrc", {"rx", "-b", "-c", "data.bin"}, {"sx", "-b", "data.bin"}, "received.bin", true},
    {"Xmodem1k", {"rx", "-b", "-c", "data.bin"}, {"sx", "-b", "-k", "data.bin"}, "received.bin", true},
    {"Ymodem", {"rb", "-b"}, {"sb", "-b", "data.bin"}, "data.bin", false},
};

} // namespace

class TestX11Transfer : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<PtyPair> pty;
    std::unique_ptr<MainWindow> w;
    std::unique_ptr<QTemporaryDir> ours;
    std::unique_ptr<QTemporaryDir> theirs;

    QString logText() const { return part<QTextEdit>(*w, "txtEdtOutput")->toPlainText(); }
    bool waitEnd(int ms = 60000)
    {
        return runUntil([this] { return !w->transfer().running(); }, ms);
    }
    QAction *entry(const char *menu, const char *name)
    {
        return part<QAction>(*w, qPrintable(QStringLiteral("action%1With%2").arg(menu, name)));
    }

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void eachProtocolBothWays_data();
    void eachProtocolBothWays();
    void cancelInTheProgressEndsBothSides();
};

void TestX11Transfer::initTestCase()
{
    useTemporaryHome();
}

void TestX11Transfer::init()
{
    forgetSettings();
    pty = std::make_unique<PtyPair>();
    w = std::make_unique<MainWindow>();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    part<Combo>(*w, "cmbPort")->setCurrentText(pty->slavePath());
    part<AnimationSwitchButton>(*w, "asbtnOpen")->setChecked(true);
    w->onOpen(true);
    QVERIFY(w->link().isOpen());
    ours = std::make_unique<QTemporaryDir>();
    theirs = std::make_unique<QTemporaryDir>();
}

void TestX11Transfer::cleanup()
{
    w.reset();
    pty.reset();
}

void TestX11Transfer::eachProtocolBothWays_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("sending");
    for (int i = 0; i < int(std::size(CASES)); ++i)
        for (const bool sending : {true, false})
            QTest::addRow("%s %s", CASES[i].entry, sending ? "send" : "receive") << i << sending;
}

void TestX11Transfer::eachProtocolBothWays()
{
    QFETCH(int, index);
    QFETCH(bool, sending);
    const Case &c = CASES[index];
    const QByteArray content = randomBytes(5000);
    // The log file too has only the transfer's lines.
    const QString logPath = ours->filePath("session.log");
    QVERIFY(w->startLogFile(logPath));
    writeFile((sending ? ours : theirs)->filePath("data.bin"), content);
    LrzszDevice device(*pty, (sending ? c.receiving : c.sending).first(),
                       (sending ? c.receiving : c.sending).mid(1), theirs->path());
    const QString received = ours->filePath("in");
    QDir().mkpath(received);
    DialogAnswer answer(sending ? ours->filePath("data.bin") : received);
    const quint64 rxBefore = w->logSink().receivedCount();
    entry(sending ? "Send" : "Receive", c.entry)->trigger();
    QVERIFY(w->transfer().running());
    QVERIFY(part<SendProgress>(*w, "transferProgress")->isVisible());
    QVERIFY(waitEnd());
    QVERIFY(part<SendProgress>(*w, "transferProgress")->isHidden());

    const QByteArray arrived =
        readFile(sending ? theirs->filePath("data.bin") : QDir(received).filePath(c.stored));
    if (sending)
        QVERIFY(runUntil([&] { return !device.running(); }, 10000));
    QVERIFY(arrived.startsWith(content));
    QCOMPARE(arrived.size() > content.size(), c.padded);

    const QStringList lines = logText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines.first().endsWith(QStringLiteral(" started")), qPrintable(lines.first()));
    QVERIFY2(lines.last().contains(QStringLiteral(": done in ")), qPrintable(lines.last()));
    QVERIFY2(lines.last().contains(sending ? QStringLiteral("data.bin (5,000 bytes)") : c.stored),
             qPrintable(lines.last()));
    // Every byte counted: the blocks came one way or the other.
    const quint64 rx = w->logSink().receivedCount() - rxBefore;
    const quint64 tx = w->logSink().sentCount();
    QVERIFY2((sending ? tx : rx) > quint64(content.size()),
             qPrintable(QStringLiteral("%1 %2").arg(rx).arg(tx)));
    QVERIFY((sending ? rx : tx) > 0);
    QVERIFY(part<QLabel>(*w, "lblRxTxCnt")->text().contains(QString::number(sending ? tx : rx)));
    w->stopLogFile();
    const QList<QByteArray> fileLines = readFile(logPath).split('\n');
    QCOMPARE(fileLines.size(), 3); // two lines and the end
    QVERIFY(fileLines.at(1).contains(": done in "));
}

void TestX11Transfer::cancelInTheProgressEndsBothSides()
{
    writeFile(theirs->filePath("data.bin"), randomBytes(16 * 1024 * 1024));
    LrzszDevice device(*pty, "sb", {"-b", "data.bin"}, theirs->path());
    DialogAnswer answer(ours->path());
    entry("Receive", "Ymodem")->trigger();
    auto *progress = part<SendProgress>(*w, "transferProgress");
    QVERIFY(runUntil([&] { return w->transfer().progressView().done > 50000; }, 20000));
    QVERIFY2(progress->text().startsWith(QStringLiteral("Receiving data.bin: ")),
             qPrintable(progress->text()));
    QVERIFY(progress->text().endsWith(QStringLiteral(" of 16,777,216 bytes")));
    QPushButton *cancel = progress->findChild<QPushButton *>();
    QCOMPARE(cancel->accessibleName(), QStringLiteral("Cancel transfer"));
    QTest::mouseClick(cancel, Qt::LeftButton);
    QVERIFY(waitEnd(10000));
    QVERIFY(progress->isHidden());
    QVERIFY(runUntil([&] { return !device.running(); }, 10000));
    const QStringList lines = logText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QVERIFY2(lines.last().startsWith(QStringLiteral("YMODEM receive of data.bin (")),
             qPrintable(lines.last()));
    QVERIFY2(lines.last().contains(QStringLiteral(" of 16,777,216 bytes): cancelled after ")),
             qPrintable(lines.last()));
}

QTEST_MAIN(TestX11Transfer)
#include "tst_x11_transfer.moc"
