// The device goes away at random points of many open / receive / send / close cycles: the window
// never crashes or hangs, leaks no descriptor, ends with switch, port, port box and title agreeing,
// and counts every byte it took in before the device vanished.
#include "ptypair.h"
#include "windowfixture.h"

#include "widgets/animationswitchbutton.h"
#include "widgets/combo.h"

#include <QDir>
#include <QRandomGenerator>
#include <QRadioButton>
#include <QThreadPool>

#include <sys/ioctl.h>

#include <memory>

namespace
{

// Qt 6 draws some images on its global thread pool, whose idle threads keep a descriptor each until
// they expire; they are no descriptors of ours, so they are ended before counting.
int openDescriptors()
{
    QThreadPool::globalInstance()->waitForDone();
    return int(
        QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size());
}

// Bytes the device wrote that the port has not read yet.
int unreadBytes(const PtyPair &pty)
{
    int n = 0;
    return ioctl(pty.slaveFd(), FIONREAD, &n) == 0 ? n : -1;
}

// Until the receiver has read everything the device wrote (it may not have posted it yet): the queue
// must stay empty over a few looks, since the pty hands bytes over a moment after they are written.
bool waitUntilRead(const PtyPair &pty)
{
    // Written bytes reach the tty's input queue through the kernel's buffer work, which a loaded machine
    // can delay for milliseconds: only a queue that stays empty for a while has really been read.
    QElapsedTimer timer;
    timer.start();
    QElapsedTimer quiet;
    quiet.start();
    while (timer.elapsed() < 5000) {
        if (unreadBytes(pty) != 0)
            quiet.restart();
        else if (quiet.elapsed() >= 25)
            return true;
        QTest::qWait(1);
    }
    return false;
}

// Where in a cycle the device goes away.
enum Vanish { BeforeOpen, WhileIdle, WhileGathering, AfterPosting, AfterSending, Never, VanishKinds };
const char *const VanishNames[] = {"before open",   "while idle",    "while gathering",
                                   "after posting", "after sending", "never"};

} // namespace

class TestFaultsVanish : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { useTemporaryHome(); }
    void cleanup() { BalloonTip::hideBalloon(); }
    void deviceVanishesAtRandomPoints();
};

void TestFaultsVanish::deviceVanishesAtRandomPoints()
{
    const quint32 seed = qEnvironmentVariableIsSet("KOLVANE_SEED")
                             ? quint32(qEnvironmentVariableIntValue("KOLVANE_SEED"))
                             : QRandomGenerator::global()->generate();
    qInfo("seed %u (set KOLVANE_SEED to repeat)", seed);
    QRandomGenerator random(seed);

    MainWindow w;
    part<QRadioButton>(w, "rdoHEX")->setChecked(true);
    part<QTextEdit>(w, "txtEdtInput")->setPlainText(QStringLiteral("55 AA"));
    const int descriptorsBefore = openDescriptors();

    for (int cycle = 0; cycle < 100; ++cycle) {
        const auto vanish = Vanish(random.bounded(int(VanishKinds)));
        const QByteArray context =
            QByteArray("cycle ") + QByteArray::number(cycle) + ", vanishing " + VanishNames[vanish];
        auto pty = std::make_unique<PtyPair>();
        QVERIFY(pty->isValid());
        w.onClearRxTxCnt();
        part<Combo>(w, "cmbPort")->setCurrentText(pty->slavePath());
        if (vanish == BeforeOpen)
            pty->closeMaster();

        part<AnimationSwitchButton>(w, "asbtnOpen")->setChecked(true);
        w.onOpen(true);
        quint64 written = 0;
        quint64 sent = 0;
        if (vanish != BeforeOpen) {
            QVERIFY2(w.link().isOpen(), context.constData());
            if (vanish == WhileIdle) {
                QTest::qWait(int(random.bounded(30)));
                pty->closeMaster();
            } else {
                // A few bursts, the last one possibly still being gathered when the device goes away.
                const int bursts = 1 + int(random.bounded(3));
                for (int b = 0; b < bursts; ++b) {
                    QByteArray burst(1 + int(random.bounded(600)), Qt::Uninitialized);
                    for (char &c : burst)
                        c = char(random.bounded(256));
                    QVERIFY(pty->write(burst));
                    written += quint64(burst.size());
                    QVERIFY2(waitUntilRead(*pty), context.constData());
                    if (b + 1 < bursts || vanish != WhileGathering)
                        QTRY_COMPARE_WITH_TIMEOUT(w.logSink().receivedCount(), written, 5000);
                }
                if (vanish == AfterSending || vanish == Never) {
                    w.send();
                    sent += 2;
                    QCOMPARE(pty->readExactly(2, 2000), QByteArray("\x55\xAA"));
                }
                if (vanish == WhileGathering)
                    QTest::qWait(int(random.bounded(60)));
                if (vanish != Never)
                    pty->closeMaster();
            }
            if (vanish == Never) {
                part<AnimationSwitchButton>(w, "asbtnOpen")->setChecked(false);
                w.onOpen(false);
            }
            QTRY_VERIFY2_WITH_TIMEOUT(!w.link().isOpen(), context.constData(), 5000);
        }

        QVERIFY2(!w.link().isOpen(), context.constData());
        QVERIFY2(!part<AnimationSwitchButton>(w, "asbtnOpen")->isChecked(), context.constData());
        QVERIFY2(part<Combo>(w, "cmbPort")->isEnabled(), context.constData());
        QCOMPARE(w.windowTitle(), QStringLiteral("Kolvane"));
        // a vanish posts what was gathered
        QTRY_VERIFY2_WITH_TIMEOUT(w.logSink().receivedCount() == written,
                                  (context + ": counted " + QByteArray::number(w.logSink().receivedCount()) +
                                   " of " + QByteArray::number(written))
                                      .constData(),
                                  2000);
        QTest::qWait(5);
        QVERIFY2(w.logSink().receivedCount() == written, context.constData());
        QVERIFY2(w.logSink().sentCount() == sent, context.constData());
        const QString balloon = balloonTexts().value(0);
        if (vanish == BeforeOpen)
            QVERIFY2(balloon == QLatin1String("Open port failed"), context.constData());
        else if (vanish != Never)
            QVERIFY2(balloon == QLatin1String("Read Failed"), qPrintable(context + ": " + balloon));
        BalloonTip::hideBalloon();
    }

    QCOMPARE(openDescriptors(), descriptorsBefore);
}

QTEST_MAIN(TestFaultsVanish)
#include "tst_faults_vanish.moc"
