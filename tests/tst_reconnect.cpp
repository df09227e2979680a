// Reconnecting: which device counts as the same one and when it is back (a folder of files and links
// stands for /dev and /dev/serial/by-id), what the link does after a loss, and the window reopening a
// pseudo-terminal behind a symlink that is re-pointed to a new one, or not reopening it when it must not.
#include "pointlink.h"
#include "ptypair.h"
#include "windowfixture.h"

#include "persist/settingsdoc.h"
#include "serial/devicewatch.h"
#include "serial/linkcontrol.h"
#include "widgets/animationswitchbutton.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <vector>

#include <sys/file.h>
#include <termios.h>

namespace
{

bool makeFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly);
}

// A device behind a symlink and a by-id entry: it vanishes as its pty's master closes, and returns as a
// new pty that both links are pointed at.
struct Device {
    QTemporaryDir dir;
    QString link = dir.filePath(QStringLiteral("board"));
    QString byIdDir = dir.filePath(QStringLiteral("by-id"));
    QString byId = QDir(byIdDir).filePath(QStringLiteral("usb-Kolvane_Board_42-if00-port0"));
    std::unique_ptr<PtyPair> pty = std::make_unique<PtyPair>();
    std::vector<std::unique_ptr<PtyPair>> gone; // kept, so a new pty never takes an old one's name

    Device()
    {
        QDir().mkpath(byIdDir);
        pointLinks();
    }
    void pointLinks()
    {
        pointLink(link, pty->slavePath());
        pointLink(byId, pty->slavePath());
    }
    void vanish()
    {
        pty->closeMaster();
        QFile::remove(byId);
    }
    // The new device exists but is not yet where the links lead.
    void plugNewPty()
    {
        gone.push_back(std::move(pty));
        pty = std::make_unique<PtyPair>();
    }
    void returnAsNewPty()
    {
        plugNewPty();
        pointLinks();
    }
};

// The scenes a lost device can be found in.
enum Scene {
    StillGone,
    BackSameName,
    BackOtherName,
    OtherBoardTakesName,
    NodeLeftBehind,
    LinkRepointed,
    LinkDangles
};

int logCount(const MainWindow &w, const QString &text)
{
    return part<LogEdit>(w, "txtEdtOutput")->toPlainText().count(text);
}

void openByClick(MainWindow &w, const QString &port)
{
    part<Combo>(w, "cmbPort")->setCurrentText(port);
    QTest::mouseClick(part<AnimationSwitchButton>(w, "asbtnOpen"), Qt::LeftButton);
}

// Opens pseudo-terminals until one takes the number of `path`, which the kernel hands out again lowest
// first, usually at once; those under it are held in `others` meanwhile. Null when another program
// keeps it.
std::unique_ptr<PtyPair> takeNumberOf(const QString &path, std::vector<std::unique_ptr<PtyPair>> &others)
{
    const int number = path.section(QLatin1Char('/'), -1).toInt();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 3000) {
        auto pty = std::make_unique<PtyPair>();
        if (!pty->isValid())
            return nullptr;
        if (pty->slavePath() == path)
            return pty;
        if (pty->slavePath().section(QLatin1Char('/'), -1).toInt() < number)
            others.push_back(std::move(pty));
        else
            QTest::qWait(10); // not free yet
    }
    return nullptr;
}

// How a test re-points a link to a pseudo-terminal.
enum Relink { LeftAsItWas, MadeAnewAtTheSameNumber, PointedAtAnotherTerminal };

// Long enough for several looks of the watcher.
void waitSomeLooks()
{
    QTest::qWait(1200);
}

} // namespace

Q_DECLARE_METATYPE(Scene)
Q_DECLARE_METATYPE(Relink)
Q_DECLARE_METATYPE(ReconnectWatch::Loss)

class TestReconnect : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { useTemporaryHome(); }
    void init() { forgetSettings(); }
    void cleanup() { BalloonTip::hideBalloon(); }

    void identityOfADevice_data();
    void identityOfADevice();
    void whenTheDeviceIsBack_data();
    void whenTheDeviceIsBack();
    void refusalToldOnceWhenItLasts();
    void pseudoTerminalBackOnlyByANewLink_data();
    void pseudoTerminalBackOnlyByANewLink();
    void optionIsStoredAndMissingMeansOff_data();
    void optionIsStoredAndMissingMeansOff();
    void whatALossLeadsTo_data();
    void whatALossLeadsTo();
    void linkIsToldWhenTheDeviceIsBack();

    void reopensTheReturnedDevice_data();
    void reopensTheReturnedDevice();
    void neverReopensUnasked_data();
    void neverReopensUnasked();
    void refusingDeviceIsRetriedWithOneBalloon();
    void neverOpensATerminalThatTookTheNumber_data();
    void neverOpensATerminalThatTookTheNumber();
};

void TestReconnect::identityOfADevice_data()
{
    QTest::addColumn<QString>("path"); // relative to the folder
    QTest::addColumn<QString>("byId");
    QTest::newRow("tty with a by-id entry") << "dev/ttyUSB0"
                                            << "usb-A-if00";
    QTest::newRow("a symlink to it") << "myboard"
                                     << "usb-A-if00";
    QTest::newRow("the by-id entry itself") << "by-id/usb-A-if00"
                                            << "usb-A-if00";
    QTest::newRow("no entry, as a pty or a built-in port") << "dev/ttyS0"
                                                           << "";
    QTest::newRow("missing device") << "dev/ttyUSB9"
                                    << "";
}

void TestReconnect::identityOfADevice()
{
    QFETCH(QString, path);
    QFETCH(QString, byId);
    QTemporaryDir root;
    QDir dir(root.path());
    dir.mkpath(QStringLiteral("dev"));
    dir.mkpath(QStringLiteral("by-id"));
    for (const char *node : {"dev/ttyUSB0", "dev/ttyUSB1", "dev/ttyS0"})
        QVERIFY(makeFile(dir.filePath(QLatin1String(node))));
    QVERIFY(pointLink(dir.filePath(QStringLiteral("by-id/usb-A-if00")), QStringLiteral("../dev/ttyUSB0")));
    QVERIFY(pointLink(dir.filePath(QStringLiteral("by-id/usb-B-if00")), QStringLiteral("../dev/ttyUSB1")));
    QVERIFY(pointLink(dir.filePath(QStringLiteral("myboard")), dir.filePath(QStringLiteral("dev/ttyUSB0"))));

    const QString full = dir.filePath(path);
    const DeviceIdentity identity = identifyDevice(full, dir.filePath(QStringLiteral("by-id")));
    QCOMPARE(identity.path, full);
    QCOMPARE(identity.byId, byId);
    QCOMPARE(identity.node.valid, QFile::exists(full));
    // Without the folder nothing is a USB device, and the path alone identifies it.
    QCOMPARE(identifyDevice(full, dir.filePath(QStringLiteral("none"))).byId, QString());
}

void TestReconnect::whenTheDeviceIsBack_data()
{
    QTest::addColumn<Scene>("scene");
    QTest::addColumn<QString>("opened"); // relative to the folder; empty: not back
    QTest::newRow("still gone") << StillGone << "";
    QTest::newRow("back under the same name") << BackSameName << "dev/ttyUSB0";
    QTest::newRow("back under another name") << BackOtherName << "dev/ttyUSB1";
    QTest::newRow("another board takes its name") << OtherBoardTakesName << "";
    QTest::newRow("the hung-up node is still there") << NodeLeftBehind << "";
    QTest::newRow("no by-id: the symlink is re-pointed") << LinkRepointed << "board";
    QTest::newRow("no by-id: the symlink dangles") << LinkDangles << "";
}

void TestReconnect::whenTheDeviceIsBack()
{
    QFETCH(Scene, scene);
    QFETCH(QString, opened);
    QTemporaryDir root;
    QDir dir(root.path());
    dir.mkpath(QStringLiteral("dev"));
    dir.mkpath(QStringLiteral("by-id"));
    const QString byIdDir = dir.filePath(QStringLiteral("by-id"));
    const QString usb0 = dir.filePath(QStringLiteral("dev/ttyUSB0"));
    const QString usb1 = dir.filePath(QStringLiteral("dev/ttyUSB1"));
    const QString pts = dir.filePath(QStringLiteral("dev/pts3"));
    const QString entryA = dir.filePath(QStringLiteral("by-id/usb-A-if00"));
    const QString board = dir.filePath(QStringLiteral("board"));
    QVERIFY(makeFile(usb0) && makeFile(pts));
    QVERIFY(pointLink(entryA, usb0));
    QVERIFY(pointLink(board, pts));

    const bool usb = scene != LinkRepointed && scene != LinkDangles;
    DeviceWatch watch(identifyDevice(usb ? usb0 : board, byIdDir), byIdDir);
    QCOMPARE(watch.lost().byId.isEmpty(), !usb);
    if (scene != NodeLeftBehind) { // the device goes, and a look sees it gone
        QFile::remove(usb ? usb0 : pts);
        if (usb)
            QFile::remove(entryA);
        QCOMPARE(watch.look(), QString());
    }
    switch (scene) {
    case BackSameName:
        QVERIFY(makeFile(usb0) && pointLink(entryA, usb0));
        break;
    case BackOtherName:
        QVERIFY(makeFile(usb1) && pointLink(entryA, usb1));
        break;
    case OtherBoardTakesName:
        QVERIFY(makeFile(usb0) && pointLink(dir.filePath(QStringLiteral("by-id/usb-B-if00")), usb0));
        break;
    case LinkRepointed:
        QVERIFY(makeFile(usb1) && pointLink(board, usb1));
        break;
    case StillGone:
    case NodeLeftBehind:
    case LinkDangles:
        break;
    }
    QCOMPARE(watch.look(), opened.isEmpty() ? QString() : dir.filePath(opened));
}

void TestReconnect::refusalToldOnceWhenItLasts()
{
    QTemporaryDir root;
    const QString node = QDir(root.path()).filePath(QStringLiteral("ttyACM0"));
    QVERIFY(makeFile(node));
    DeviceWatch watch(identifyDevice(node, root.path()), root.path());
    const qint64 grace = DeviceWatch::REFUSAL_GRACE_MS;
    QVERIFY(!watch.refused(0));
    QVERIFY(!watch.refused(grace - 1));
    // Gone meanwhile: the refusal starts over when the device is back.
    QFile::remove(node);
    QCOMPARE(watch.look(), QString());
    QVERIFY(!watch.refused(grace + 10));
    QVERIFY(!watch.refused(2 * grace));
    QVERIFY(watch.refused(2 * grace + 10));
    QVERIFY(!watch.refused(3 * grace));
    QVERIFY(!watch.refused(10 * grace));
}

void TestReconnect::pseudoTerminalBackOnlyByANewLink_data()
{
    QTest::addColumn<QString>("opened"); // "pts": the terminal's own node; else a link in the folder
    QTest::addColumn<Relink>("relink");  // what is done to the link "board" that leads to the terminal
    QTest::addColumn<bool>("back");
    QTest::newRow("its own node") << "pts" << LeftAsItWas << false;
    QTest::newRow("a link left as it was") << "board" << LeftAsItWas << false;
    QTest::newRow("the link made anew at the same number") << "board" << MadeAnewAtTheSameNumber << true;
    QTest::newRow("the link pointed at another terminal") << "board" << PointedAtAnotherTerminal << true;
    QTest::newRow("a link along the way left as it was") << "outer" << LeftAsItWas << false;
    QTest::newRow("a link along the way made anew") << "outer" << MadeAnewAtTheSameNumber << true;
}

// Whenever a new terminal has taken the lost one's number, which is what the kernel does first.
void TestReconnect::pseudoTerminalBackOnlyByANewLink()
{
    QFETCH(QString, opened);
    QFETCH(Relink, relink);
    QFETCH(bool, back);
    QTemporaryDir root;
    const QDir dir(root.path());
    auto lost = std::make_unique<PtyPair>();
    QVERIFY(lost->isValid());
    const QString number = lost->slavePath();
    const QString board = dir.filePath(QStringLiteral("board"));
    QVERIFY(pointLink(board, number));
    QVERIFY(pointLink(dir.filePath(QStringLiteral("outer")), QStringLiteral("board")));
    const QString path = opened == QLatin1String("pts") ? number : dir.filePath(opened);

    const DeviceIdentity identity = identifyDevice(path, dir.filePath(QStringLiteral("by-id")));
    QVERIFY(identity.pseudoTerminal);
    QCOMPARE(identity.canReturn(), opened != QLatin1String("pts"));
    DeviceWatch watch(identity, dir.filePath(QStringLiteral("by-id")));
    lost->closeMaster(); // the node goes, the number stays held by the slave side
    QCOMPARE(watch.look(), QString());

    lost.reset();
    std::vector<std::unique_ptr<PtyPair>> others;
    const auto taker = takeNumberOf(number, others);
    if (!taker)
        QSKIP("another program took the number first");
    QCOMPARE(watch.look(), QString());
    if (relink == MadeAnewAtTheSameNumber) {
        QVERIFY(pointLink(board, number));
    } else if (relink == PointedAtAnotherTerminal) {
        others.push_back(std::make_unique<PtyPair>());
        QVERIFY(pointLink(board, others.back()->slavePath()));
    }
    QCOMPARE(watch.look(), back ? path : QString());
    QCOMPARE(watch.look(), back ? path : QString()); // and stays so
}

void TestReconnect::optionIsStoredAndMissingMeansOff_data()
{
    QTest::addColumn<QByteArray>("element");
    QTest::addColumn<bool>("on");
    QTest::newRow("missing, as written by earlier Kolvane") << QByteArray() << false;
    QTest::newRow("on") << QByteArray("<Reconnect>on</Reconnect>") << true;
    QTest::newRow("off") << QByteArray("<Reconnect>off</Reconnect>") << false;
    QTest::newRow("only exactly on") << QByteArray("<Reconnect>ON</Reconnect>") << false;
}

void TestReconnect::optionIsStoredAndMissingMeansOff()
{
    QFETCH(QByteArray, element);
    QFETCH(bool, on);
    QDir().mkpath(settingsFolder());
    QFile file(settingsFolder() + QStringLiteral("/Kolvane.xml"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<?xml version=\"1.0\"?><Kolvane><GUISettings>" + element + "</GUISettings></Kolvane>");
    file.close();
    {
        MainWindow w;
        QCOMPARE(part<QAction>(w, "actionReconnect")->isChecked(), on);
        QCOMPARE(w.link().reconnect().isEnabled(), on);
        QVERIFY(part<QAction>(w, "actionReconnect")->isCheckable());
        QVERIFY(
            part<QPushButton>(w, "btnMenu")->menu()->actions().contains(part<QAction>(w, "actionReconnect")));
        part<QAction>(w, "actionReconnect")->trigger(); // as the menu does
        QCOMPARE(w.link().reconnect().isEnabled(), !on);
        w.close();
    }
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(parseSettingsDocument(file.readAll()).reconnect, !on);
}

void TestReconnect::whatALossLeadsTo_data()
{
    QTest::addColumn<bool>("on");
    QTest::addColumn<bool>("opened");
    QTest::addColumn<bool>("direct"); // opened as /dev/pts/N, else through a link
    QTest::addColumn<ReconnectWatch::Loss>("loss");
    QTest::newRow("reconnecting off") << false << true << false << ReconnectWatch::Loss::Ignored;
    QTest::newRow("port never opened") << true << false << false << ReconnectWatch::Loss::Ignored;
    QTest::newRow("a terminal opened by its own node")
        << true << true << true << ReconnectWatch::Loss::CannotReturn;
    QTest::newRow("a terminal opened through a link")
        << true << true << false << ReconnectWatch::Loss::Waiting;
}

// Turning reconnecting off ends the wait a loss started.
void TestReconnect::whatALossLeadsTo()
{
    QFETCH(bool, on);
    QFETCH(bool, opened);
    QFETCH(bool, direct);
    QFETCH(ReconnectWatch::Loss, loss);
    Device device;
    LinkControl link;
    ReconnectWatch &reconnect = link.reconnect();
    reconnect.setByIdDir(device.dir.filePath(QStringLiteral("none")));
    reconnect.setEnabled(on);
    const QString port = direct ? device.pty->slavePath() : device.link;
    if (opened) {
        link.open({port, QStringLiteral("9600")});
        link.close();
    }
    QCOMPARE(reconnect.portLost(), loss);
    const bool waits = loss == ReconnectWatch::Loss::Waiting;
    QCOMPARE(reconnect.isWaiting(), waits);
    QCOMPARE(reconnect.lostPath(), waits ? port : QString());
    QCOMPARE(reconnect.setEnabled(false), waits);
    QVERIFY(!reconnect.isWaiting());
    QVERIFY(!reconnect.stop());
}

// Its own looks find the device back behind a re-pointed link; none are made while the port is open.
void TestReconnect::linkIsToldWhenTheDeviceIsBack()
{
    Device device;
    LinkControl link;
    ReconnectWatch &reconnect = link.reconnect();
    reconnect.setByIdDir(device.dir.filePath(QStringLiteral("none")));
    reconnect.setEnabled(true);
    QObject context;
    QString failure;
    QByteArray received;
    connect(&link.reader(), &ReaderThread::exception, &context,
            [&failure](const QString &message) { failure = message; });
    connect(&link.reader(), &ReaderThread::read, &context,
            [&received](const RxChunk &chunk) { received += chunk.data; });
    link.open({device.link, QStringLiteral("9600")});
    device.vanish();
    QTRY_VERIFY_WITH_TIMEOUT(!failure.isEmpty(), 5000);
    link.close();
    QCOMPARE(reconnect.portLost(), ReconnectWatch::Loss::Waiting);
    QSignalSpy back(&reconnect, &ReconnectWatch::back);
    reconnect.look();
    QCOMPARE(back.count(), 0);

    device.returnAsNewPty();
    QVERIFY(back.wait(5000));
    QCOMPARE(back.at(0).at(0).toString(), device.link);
    link.open({device.link, QStringLiteral("9600")});
    reconnect.look();
    QCOMPARE(back.count(), 1);
    QCOMPARE(reconnect.lostPath(), device.link);
    QVERIFY(reconnect.stop());
    QVERIFY(!reconnect.isWaiting());
    QVERIFY(device.pty->write("ping"));
    QTRY_COMPARE(received, QByteArray("ping"));
}

void TestReconnect::reopensTheReturnedDevice_data()
{
    QTest::addColumn<bool>("usb");
    QTest::newRow("a symlink re-pointed to the new device") << false;
    QTest::newRow("a USB device back under another name") << true;
}

// Two losses in a row, each with its log lines, the waiting switch, and a reopen with the bar's settings.
void TestReconnect::reopensTheReturnedDevice()
{
    QFETCH(bool, usb);
    Device device;
    QVERIFY(device.pty->isValid());
    MainWindow w;
    w.link().reconnect().setByIdDir(usb ? device.byIdDir : device.dir.filePath(QStringLiteral("none")));
    part<QAction>(w, "actionReconnect")->trigger();
    part<QComboBox>(w, "cmbBaudRate")->setCurrentText(QStringLiteral("57600"));
    part<QComboBox>(w, "cmbDataBits")->setCurrentText(QStringLiteral("7"));
    part<QComboBox>(w, "cmbParity")->setCurrentText(QStringLiteral("Even"));
    part<QComboBox>(w, "cmbStopBits")->setCurrentText(QStringLiteral("2"));
    part<QCheckBox>(w, "chkRTSCTS")->setChecked(true);
    QString port = usb ? device.pty->slavePath() : device.link; // the name the port was opened by
    openByClick(w, port);
    QVERIFY(w.link().isOpen());
    const QString title = w.windowTitle();
    const QString firstPort = port;

    for (int loss = 0; loss < 2; ++loss) {
        const int lines = usb ? 1 : loss + 1; // log lines naming this port so far
        const quint64 received = w.logSink().receivedCount();
        device.vanish();
        QTRY_VERIFY_WITH_TIMEOUT(!w.link().isOpen(), 5000);
        // As with reconnecting off: the read failure's balloon, title and counters.
        QCOMPARE(balloonTexts().value(0), QStringLiteral("Read Failed"));
        QCOMPARE(w.windowTitle(), QStringLiteral("Kolvane"));
        QCOMPARE(w.logSink().receivedCount(), received);
        QVERIFY(!part<AnimationSwitchButton>(w, "asbtnOpen")->isChecked());
        QCOMPARE(logCount(w, QStringLiteral("Port %1 disconnected: waiting for it to return").arg(port)),
                 lines);
        const QString waiting = QStringLiteral("Waiting for %1…").arg(port);
        QVERIFY(part<AnimationSwitchButton>(w, "asbtnOpen")->isWaiting());
        QCOMPARE(part<AnimationSwitchButton>(w, "asbtnOpen")->toolTip(), waiting);
        QCOMPARE(part<AnimationSwitchButton>(w, "asbtnOpen")->accessibleDescription(), waiting);
        QCOMPARE(part<AnimationSwitchButton>(w, "asbtnOpen")->accessibleName(), QStringLiteral("Open Port"));

        waitSomeLooks(); // a wait with nothing there stays a wait
        QVERIFY(!w.link().isOpen());
        device.returnAsNewPty();
        QTRY_VERIFY_WITH_TIMEOUT(w.link().isOpen(), 5000);
        const QString reopened = usb ? device.pty->slavePath() : port;
        QCOMPARE(w.link().port().portName(), reopened);
        QCOMPARE(part<Combo>(w, "cmbPort")->currentText(), reopened);
        QVERIFY(!part<Combo>(w, "cmbPort")->isEnabled());
        QVERIFY(part<AnimationSwitchButton>(w, "asbtnOpen")->isChecked());
        QVERIFY(!part<AnimationSwitchButton>(w, "asbtnOpen")->isWaiting());
        QCOMPARE(part<AnimationSwitchButton>(w, "asbtnOpen")->toolTip(), QStringLiteral("Open Port"));
        QCOMPARE(part<AnimationSwitchButton>(w, "asbtnOpen")->accessibleDescription(), QString());
        QCOMPARE(logCount(w, usb ? QStringLiteral("Port %1 reconnected as %2").arg(port, reopened)
                                 : QStringLiteral("Port %1 reconnected").arg(port)),
                 lines);
        QCOMPARE(w.windowTitle(), QString(title).replace(firstPort, reopened));

        termios tio;
        QCOMPARE(tcgetattr(device.pty->slaveFd(), &tio), 0);
        QCOMPARE(w.link().port().baudRate(), 57600);
        // A pty keeps 8 data bits and no parity whatever it is given; stop bits and flow control it keeps.
        QVERIFY(tio.c_cflag & CSTOPB);
        QVERIFY(tio.c_cflag & CRTSCTS);
        QCOMPARE(w.link().port().dataBits(), 7);
        QCOMPARE(w.link().port().parity(), 'E');
        QVERIFY(device.pty->write("ping"));
        QTRY_COMPARE_WITH_TIMEOUT(w.logSink().receivedCount(), received + 4, 5000);
        BalloonTip::hideBalloon();
        port = reopened;
    }
}

// Each row leaves the port closed, or never opens it, before the device returns: nothing reopens it.
void TestReconnect::neverReopensUnasked_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("reconnecting off") << "off";
    QTest::newRow("waiting cancelled by the switch") << "switch";
    QTest::newRow("window closed while waiting") << "close";
    QTest::newRow("reconnecting turned off while waiting") << "menu";
    QTest::newRow("port closed by the user") << "user";
    QTest::newRow("port never opened") << "never";
}

void TestReconnect::neverReopensUnasked()
{
    QFETCH(QString, how);
    Device device;
    MainWindow w;
    w.link().reconnect().setByIdDir(device.byIdDir);
    if (how != QLatin1String("off"))
        part<QAction>(w, "actionReconnect")->trigger();
    part<Combo>(w, "cmbPort")->setCurrentText(device.link);
    if (how != QLatin1String("never")) {
        openByClick(w, device.link);
        QVERIFY(w.link().isOpen());
    }
    if (how == QLatin1String("user")) {
        QTest::mouseClick(part<AnimationSwitchButton>(w, "asbtnOpen"), Qt::LeftButton);
        QVERIFY(!w.link().isOpen());
    }
    device.vanish();
    QTRY_VERIFY_WITH_TIMEOUT(!w.link().isOpen(), 5000);
    const bool waits =
        how == QLatin1String("switch") || how == QLatin1String("close") || how == QLatin1String("menu");
    QTRY_COMPARE_WITH_TIMEOUT(part<AnimationSwitchButton>(w, "asbtnOpen")->isWaiting(), waits, 5000);
    QCOMPARE(logCount(w, QStringLiteral("disconnected")), waits ? 1 : 0);
    if (how == QLatin1String("switch")) {
        QTest::mouseClick(part<AnimationSwitchButton>(w, "asbtnOpen"), Qt::LeftButton);
        QVERIFY(!part<AnimationSwitchButton>(w, "asbtnOpen")->isChecked());
    } else if (how == QLatin1String("close")) {
        w.close();
    } else if (how == QLatin1String("menu")) {
        part<QAction>(w, "actionReconnect")->trigger();
    }
    QVERIFY(!part<AnimationSwitchButton>(w, "asbtnOpen")->isWaiting());
    QCOMPARE(part<AnimationSwitchButton>(w, "asbtnOpen")->toolTip(), QStringLiteral("Open Port"));

    device.returnAsNewPty();
    waitSomeLooks();
    QVERIFY(!w.link().isOpen());
    QVERIFY(!part<AnimationSwitchButton>(w, "asbtnOpen")->isChecked());
    QCOMPARE(logCount(w, QStringLiteral("reconnected")), 0);
}

// Held by another opener (flock, which even a privileged user meets): one balloon that says so, quiet
// retries while it lasts, and the port opens once it is released.
void TestReconnect::refusingDeviceIsRetriedWithOneBalloon()
{
    Device device;
    MainWindow w;
    part<QAction>(w, "actionReconnect")->trigger();
    openByClick(w, device.link);
    QVERIFY(w.link().isOpen());
    device.vanish();
    QTRY_VERIFY_WITH_TIMEOUT(part<AnimationSwitchButton>(w, "asbtnOpen")->isWaiting(), 5000);
    BalloonTip::hideBalloon();

    device.plugNewPty();
    const int holder = ::open(QFile::encodeName(device.pty->slavePath()).constData(), O_RDWR | O_NOCTTY);
    QVERIFY(holder >= 0);
    QCOMPARE(flock(holder, LOCK_EX | LOCK_NB), 0);
    device.pointLinks();
    QTRY_COMPARE_WITH_TIMEOUT(balloonTexts().value(0), QStringLiteral("Open port failed"), 5000);
    QVERIFY2(balloonTexts().value(1).contains(QStringLiteral("in use")), qPrintable(balloonTexts().value(1)));
    BalloonTip::hideBalloon();
    waitSomeLooks();
    QVERIFY(balloonTexts().isEmpty());
    QVERIFY(!w.link().isOpen());
    QVERIFY(part<AnimationSwitchButton>(w, "asbtnOpen")->isWaiting());

    ::close(holder);
    QTRY_VERIFY_WITH_TIMEOUT(w.link().isOpen(), 5000);
    QVERIFY(balloonTexts().isEmpty());
    QCOMPARE(logCount(w, QStringLiteral("Port %1 reconnected").arg(device.link)), 1);
}

void TestReconnect::neverOpensATerminalThatTookTheNumber_data()
{
    QTest::addColumn<bool>("direct"); // opened as /dev/pts/N, else through a link
    QTest::newRow("opened by its own node") << true;
    QTest::newRow("opened through a link") << false;
}

// The kernel gives the lost terminal's number to the next one opened, a shell of the user's as likely as
// anything: that one is never opened, and a link made anew, even at the same number, is.
void TestReconnect::neverOpensATerminalThatTookTheNumber()
{
    QFETCH(bool, direct);
    Device device;
    const QString number = device.pty->slavePath();
    const QString port = direct ? number : device.link;
    MainWindow w;
    w.link().reconnect().setByIdDir(device.dir.filePath(QStringLiteral("none")));
    part<QAction>(w, "actionReconnect")->trigger();
    openByClick(w, port);
    QVERIFY(w.link().isOpen());
    device.vanish();
    QTRY_VERIFY_WITH_TIMEOUT(!w.link().isOpen(), 5000);
    QCOMPARE(logCount(w, QStringLiteral("Port %1 disconnected: a pseudo-terminal reconnects only when "
                                        "opened through a symlink")
                             .arg(port)),
             direct ? 1 : 0);
    QCOMPARE(part<AnimationSwitchButton>(w, "asbtnOpen")->isWaiting(), !direct);
    waitSomeLooks(); // the watch has seen the node gone; the test's slave side still holds the number

    device.pty.reset();
    std::vector<std::unique_ptr<PtyPair>> others;
    const auto taker = takeNumberOf(number, others);
    if (!taker)
        QSKIP("another program took the number first");
    waitSomeLooks();
    QVERIFY(!w.link().isOpen());
    QCOMPARE(part<AnimationSwitchButton>(w, "asbtnOpen")->isWaiting(), !direct);
    QCOMPARE(logCount(w, QStringLiteral("reconnected")), 0);
    if (direct)
        return;

    QVERIFY(pointLink(device.link, number));
    QTRY_VERIFY_WITH_TIMEOUT(w.link().isOpen(), 5000);
    QCOMPARE(logCount(w, QStringLiteral("Port %1 reconnected").arg(port)), 1);
    QVERIFY(taker->write("ping"));
    QTRY_COMPARE_WITH_TIMEOUT(w.logSink().receivedCount(), quint64(4), 5000);
}

QTEST_MAIN(TestReconnect)
#include "tst_reconnect.moc"
