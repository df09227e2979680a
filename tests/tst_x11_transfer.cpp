// File transfers through the real window, lrzsz playing the device on a pseudo-terminal: each protocol
// sends from the "Send file with…" menu and receives from the "Receive files with…" menu, the file
// dialogs answered as a user does; the log gets the start and end lines and none of the protocol's
// bytes, nor does the log file; the counters count every byte; the progress shows and its Cancel
// ends the transfer on both sides.
#include "tests/lrzszdevice.h"
#include "tests/ptypair.h"
#include "tests/transferfiles.h"
#include "tests/windowfixture.h"

#include "persist/failure.h"
#include "transfer/transfersession.h"
#include "widgets/animationswitchbutton.h"
#include "widgets/sendprogress.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTextEdit>

namespace
{

// Answers the window's dialogs in turn, as a user does: a question with its Yes or No, a file dialog
// with a path (a file, or a folder for a folder dialog) typed and accepted. A dialog still open seconds
// after its answer is cancelled, so that a fault fails the case instead of holding the test.
class DialogAnswers
{
public:
    // Each answer: "yes", "no", or a path.
    explicit DialogAnswers(const QStringList &answers) : _answers(answers)
    {
        QObject::connect(&_timer, &QTimer::timeout, &_timer, [this] { look(); });
        _timer.start(10);
    }
    bool allGiven() const { return _answers.isEmpty(); }

private:
    void look()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || modal == _answered) {
            if (modal && _clock.elapsed() > 5000)
                static_cast<QDialog *>(modal)->reject();
            return;
        }
        if (_answers.isEmpty())
            return;
        const QString answer = _answers.takeFirst();
        _answered = modal;
        _clock.start();
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            box->button(answer == "yes" ? QMessageBox::Yes : QMessageBox::No)->click();
        } else if (auto *dialog = qobject_cast<QFileDialog *>(modal)) {
            if (auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                name->setText(answer);
            else
                dialog->selectFile(answer);
            static_cast<QDialog *>(dialog)->accept();
        }
    }

    QStringList _answers;
    QPointer<QWidget> _answered;
    QTimer _timer;
    QElapsedTimer _clock;
};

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
    {"Zmodem", {"rz", "-b"}, {"sz", "-b", "data.bin"}, "data.bin", false},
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
    void zmodemStartsFromTheDevice_data();
    void zmodemStartsFromTheDevice();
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
    const QString received = ours->filePath("in");
    QDir().mkpath(received);
    DialogAnswers answers({sending ? ours->filePath("data.bin") : received});
    const quint64 rxBefore = w->logSink().receivedCount();
    entry(sending ? "Send" : "Receive", c.entry)->trigger();
    QVERIFY(w->transfer().running());
    // Started once the transfer runs: what a device sends before belongs to the log.
    LrzszDevice device(*pty, (sending ? c.receiving : c.sending).first(),
                       (sending ? c.receiving : c.sending).mid(1), theirs->path());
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
    QVERIFY2(lines.size() == 2, qPrintable(lines.join(QLatin1Char('\n'))));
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
    DialogAnswers answers({ours->path()});
    entry("Receive", "Ymodem")->trigger();
    auto *progress = part<SendProgress>(*w, "transferProgress");
    QVERIFY(runUntil([&] { return w->transfer().progressView().done > 50000; }, 20000));
    QVERIFY2(progress->text().startsWith(QStringLiteral("Receiving data.bin: ")),
             qPrintable(progress->text()));
    QVERIFY(progress->text().endsWith(QStringLiteral(" of 16,777,216 bytes")));
    // Other sends would break into the blocks: refused, with the reason.
    QVERIFY_EXCEPTION_THROWN(w->transmitAsc(QStringLiteral("hello")), Failure);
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

void TestX11Transfer::zmodemStartsFromTheDevice_data()
{
    QTest::addColumn<bool>("deviceSends"); // sz, else rz
    QTest::addColumn<bool>("atOnce");      // "Receive ZMODEM at once"
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<bool>("arrives");
    QTest::newRow("sz, received at once") << true << true << QStringList() << true;
    QTest::newRow("sz, offered and taken") << true << false << QStringList{"yes", "FOLDER"} << true;
    QTest::newRow("sz, offered and declined") << true << false << QStringList{"no"} << false;
    QTest::newRow("rz, offered a file send") << false << false << QStringList{"yes", "FILE"} << true;
    QTest::newRow("rz, declined") << false << false << QStringList{"no"} << false;
}

void TestX11Transfer::zmodemStartsFromTheDevice()
{
    QFETCH(bool, deviceSends);
    QFETCH(bool, atOnce);
    QFETCH(QStringList, answers);
    QFETCH(bool, arrives);
    const QByteArray content = randomBytes(30000);
    writeFile((deviceSends ? theirs : ours)->filePath("data.bin"), content);
    QAction *option = part<QAction>(*w, "actionReceive_ZMODEM_at_once");
    option->setChecked(atOnce);
    // The folder received into at once is the last one chosen.
    if (atOnce) {
        writeFile(theirs->filePath("first.bin"), "x");
        LrzszDevice first(*pty, "sb", {"-b", "first.bin"}, theirs->path());
        DialogAnswers folder({ours->path()});
        entry("Receive", "Ymodem")->trigger();
        QVERIFY(waitEnd());
        part<QTextEdit>(*w, "txtEdtOutput")->clear();
    }
    answers.replaceInStrings("FOLDER", ours->path());
    answers.replaceInStrings("FILE", ours->filePath("data.bin"));
    DialogAnswers given(answers);
    LrzszDevice device(*pty, deviceSends ? "sz" : "rz",
                       deviceSends ? QStringList{"-b", "data.bin"} : QStringList{"-b"}, theirs->path());
    QVERIFY(runUntil([&] { return given.allGiven() && (arrives ? w->transfer().running() : true); }, 20000));
    QVERIFY(waitEnd());
    QVERIFY2(runUntil([&] { return !device.running(); }, 15000), "the device's program ended");
    const QString arrived = (deviceSends ? ours : theirs)->filePath("data.bin");
    if (arrives) {
        QCOMPARE(readFile(arrived), content);
        QVERIFY2(logText().contains(QStringLiteral("ZMODEM %1 of data.bin (30,000 bytes): done in ")
                                        .arg(deviceSends ? "receive" : "send")),
                 qPrintable(logText()));
    } else {
        QVERIFY(!QFile::exists(arrived));
        QVERIFY(!logText().contains(QStringLiteral("ZMODEM ")));
        QVERIFY(device.exitCode() != 0);
    }
    // The option is stored only while it is on.
    w->saveSettings();
    QCOMPARE(readFile(QDir(settingsFolder()).filePath("Kolvane.xml")).contains("ZmodemAutoReceive"), atOnce);
}

QTEST_MAIN(TestX11Transfer)
#include "tst_x11_transfer.moc"
