// Remote ports against a real ser2net serving a pseudo-terminal that the test plays as the device
// (tests/ser2net.h), in RFC 2217 and in raw mode: bytes both ways through the receiver and the writer,
// line settings reaching the device's termios, a server killed mid-stream and the reconnect, and the
// window's part: the URL typed in the port selector, the failures' balloons, raw TCP's greyed controls,
// the port list's remote entries. Modem lines and break are tested against a fake server
// (tests/core/tst_core_netport.cpp): ser2net does not drive them on a pseudo-terminal.
#include "core/fakerfc2217.h"
#include "ptypair.h"
#include "ser2net.h"
#include "windowfixture.h"

#include "log/pane/logedit.h"
#include "widgets/animationswitchbutton.h"
#include "widgets/combo.h"
#include "widgets/linelamp.h"
#include "widgets/linespanel.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QSpinBox>
#include <QTextEdit>
#include <QToolButton>

#include <atomic>
#include <thread>

#include <asm/ioctls.h>
#include <sys/ioctl.h>

// The kernel's termios with its speeds in numbers (TCGETS2), which <asm/termbits.h> would give but
// only at odds with <termios.h>.
struct termios2 {
    tcflag_t c_iflag;
    tcflag_t c_oflag;
    tcflag_t c_cflag;
    tcflag_t c_lflag;
    cc_t c_line;
    cc_t c_cc[19];
    speed_t c_ispeed;
    speed_t c_ospeed;
};

namespace
{

QByteArray randomBytes(int n)
{
    QByteArray bytes(n, 0);
    QRandomGenerator generator(20270101);
    for (int i = 0; i < n; ++i)
        bytes[i] = char(generator.bounded(256));
    bytes[0] = char(0xff); // IAC first, and doubled, whatever the generator gives
    bytes[1] = char(0xff);
    return bytes;
}

// The device on the pseudo-terminal's master: sends its bytes while it takes what comes.
class StreamingDevice
{
public:
    StreamingDevice(PtyPair &pty, const QByteArray &toSend) : _pty(pty), _toSend(toSend)
    {
        _thread = std::thread([this] { run(); });
    }
    ~StreamingDevice()
    {
        _stop = true;
        _thread.join();
    }
    qsizetype receivedSize()
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _received.size();
    }
    QByteArray received()
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _received;
    }
    bool allSent() const { return _sent == _toSend.size(); }

private:
    void run()
    {
        const int fd = _pty.masterFd();
        char buffer[65536];
        while (!_stop) {
            pollfd p{fd, short(POLLIN | (_sent < _toSend.size() ? POLLOUT : 0)), 0};
            if (poll(&p, 1, 10) <= 0)
                continue;
            if (p.revents & POLLIN) {
                const ssize_t n = ::read(fd, buffer, sizeof buffer);
                if (n > 0) {
                    std::lock_guard<std::mutex> lock(_mutex);
                    _received.append(buffer, int(n));
                }
            }
            if ((p.revents & POLLOUT) && _sent < _toSend.size()) {
                const ssize_t n = ::write(fd, _toSend.constData() + _sent,
                                          size_t(std::min<qsizetype>(4096, _toSend.size() - _sent)));
                if (n > 0)
                    _sent += n;
            }
        }
    }

    PtyPair &_pty;
    const QByteArray _toSend;
    std::atomic<qsizetype> _sent{0};
    std::atomic<bool> _stop{false};
    std::mutex _mutex;
    QByteArray _received;
    std::thread _thread;
};

// The device's line as its termios holds it: the speed (TCGETS2 gives any speed), the stop bits and the
// parity's kind. A pseudo-terminal keeps PARENB off and 8 data bits whatever is set, but it keeps
// PARODD and CMSPAR, which tell odd, mark and space; even and none look the same there ('-').
struct DeviceLine {
    unsigned baud = 0;
    int stopBits = 0;
    char parity = '?';
};

DeviceLine deviceLine(const PtyPair &pty)
{
    termios2 tio = {};
    ioctl(pty.slaveFd(), TCGETS2, &tio);
    DeviceLine line;
    line.baud = tio.c_ospeed;
    line.stopBits = (tio.c_cflag & CSTOPB) ? 2 : 1;
    const bool odd = tio.c_cflag & PARODD;
    if (tio.c_cflag & CMSPAR)
        line.parity = odd ? 'M' : 'S';
    else
        line.parity = odd ? 'O' : '-';
    return line;
}

// Opens through the window as the switch does, and waits for the connect to end.
void openInWindow(MainWindow &w, const QString &url)
{
    part<Combo>(w, "cmbPort")->setCurrentText(url);
    part<AnimationSwitchButton>(w, "asbtnOpen")->setChecked(true);
    w.onOpen(true);
    QTRY_VERIFY_WITH_TIMEOUT(!w.link().isConnecting(), 10000);
}

QString logText(MainWindow &w)
{
    return part<LogEdit>(w, "txtEdtOutput")->toPlainText();
}

} // namespace

class TestRemotePort : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        useTemporaryHome();
        if (QStandardPaths::findExecutable(QStringLiteral("ser2net"), {"/usr/sbin", "/usr/bin"}).isEmpty() &&
            QStandardPaths::findExecutable(QStringLiteral("ser2net")).isEmpty())
            QFAIL("ser2net is not installed (scripts/deps.sh installs it)");
        qputenv("PATH", qgetenv("PATH") + ":/usr/sbin");
    }
    void cleanup() { BalloonTip::hideBalloon(); }

    void mebibyteBothWaysUnchanged_data();
    void mebibyteBothWaysUnchanged();
    void settingsReachTheDevicesTermios();
    void typedUrlOpensAndExchangesBytes();
    void rawTcpGreysOutTheLine();
    void killedServerKeepsBytesAndReconnects();
    void openFailuresSayWhy();
    void fakeServerDrivesTheLinesPanel();
    void serverAnswerShowsInTheBar();
};

void TestRemotePort::mebibyteBothWaysUnchanged_data()
{
    QTest::addColumn<bool>("rfc2217");
    QTest::newRow("rfc2217") << true;
    QTest::newRow("raw") << false;
}

// Through the link's receiver thread and the port's write, at once both ways. However much the socket
// holds, the receiver's chunks stay as small as a local port's.
void TestRemotePort::mebibyteBothWaysUnchanged()
{
    QFETCH(bool, rfc2217);
    PtyPair pty;
    Ser2net server(pty.slavePath(), rfc2217);
    QVERIFY(server.start());
    LinkControl link;
    QByteArray fromServer;
    qsizetype largestChunk = 0;
    connect(&link.reader(), &ReaderThread::read, this, [&](const RxChunk &chunk) {
        fromServer += chunk.data;
        largestChunk = std::max(largestChunk, qsizetype(chunk.data.size()));
        link.reader().chunkShown(chunk.data.size());
    });
    link.open({server.url(), QStringLiteral("115200")});
    QVERIFY(link.isOpen());
    const QByteArray up = randomBytes(1 << 20);
    QByteArray down = randomBytes(1 << 20);
    std::reverse(down.begin(), down.end());
    StreamingDevice device(pty, down);
    std::thread writer([&] { link.port().write(up); });
    QTRY_VERIFY_WITH_TIMEOUT(device.receivedSize() >= up.size() && fromServer.size() >= down.size(), 30000);
    writer.join();
    QVERIFY(device.received() == up);
    QVERIFY(fromServer == down);
    QVERIFY2(largestChunk <= 2 * 4096, qPrintable(QString::number(largestChunk)));
    link.close();
}

// The settings at open and each live change reach the device, and the server confirms them all. (ser2net
// leaves CMSPAR set on a pseudo-terminal once mark or space was chosen, so those come last.)
void TestRemotePort::settingsReachTheDevicesTermios()
{
    PtyPair pty;
    Ser2net server(pty.slavePath(), true);
    QVERIFY(server.start());
    LinkControl link;
    link.open({server.url(), QStringLiteral("115200"), 8, 2, 'O'});
    QTRY_COMPARE(deviceLine(pty).baud, 115200u);
    QCOMPARE(deviceLine(pty).parity, 'O');
    QCOMPARE(deviceLine(pty).stopBits, 2);

    const struct {
        int baud;
        char parity;
        double stopBits;
    } changes[] = {{57600, 'E', 1}, {230400, 'O', 2}, {1000000, 'M', 1}, {4800, 'S', 2}};
    for (const auto &c : changes) {
        link.port().setBaudRate(c.baud);
        link.port().setParity(c.parity);
        link.port().setStopBits(c.stopBits);
        QCOMPARE(deviceLine(pty).baud, unsigned(c.baud)); // each change waits for the server's answer
        QCOMPARE(deviceLine(pty).parity, c.parity == 'E' ? '-' : c.parity);
        QCOMPARE(deviceLine(pty).stopBits, int(c.stopBits));
        QCOMPARE(link.port().takeServerAnswer(), QString());
        QCOMPARE(link.port().parity(), c.parity);
    }
    link.close();
}

// The user's way: the URL typed into the selector, the switch clicked, text sent from the send panel
// by the writer thread, the device's answer in the log; the port list then offers the remote port.
void TestRemotePort::typedUrlOpensAndExchangesBytes()
{
    forgetSettings();
    PtyPair pty;
    Ser2net server(pty.slavePath(), true);
    QVERIFY(server.start());
    {
        MainWindow w;
        w.show();
        Combo *selector = part<Combo>(w, "cmbPort");
        selector->lineEdit()->clear();
        QTest::keyClicks(selector->lineEdit(), server.url());
        QCOMPARE(selector->currentText(), server.url());
        QTest::mouseClick(part<AnimationSwitchButton>(w, "asbtnOpen"), Qt::LeftButton);
        QVERIFY(part<AnimationSwitchButton>(w, "asbtnOpen")->isChecked());
        QVERIFY(part<AnimationSwitchButton>(w, "asbtnOpen")->isWaiting()); // "Connecting to …"
        QTRY_VERIFY_WITH_TIMEOUT(w.link().isOpen() && !w.link().isConnecting(), 10000);
        QVERIFY(part<AnimationSwitchButton>(w, "asbtnOpen")->isChecked());
        QVERIFY(!part<AnimationSwitchButton>(w, "asbtnOpen")->isWaiting());
        QCOMPARE(w.windowTitle(), QStringLiteral("Kolvane on %1 [9600, 8N1]").arg(server.url()));
        QTRY_COMPARE(deviceLine(pty).baud, 9600u);

        part<QRadioButton>(w, "rdoHEX")->setChecked(true);
        part<QTextEdit>(w, "txtEdtInput")->setPlainText(QStringLiteral("70 69 6E 67 FF"));
        QTest::mouseClick(part<QToolButton>(w, "btnSend"), Qt::LeftButton);
        const QByteArray sent("ping\xff");
        QCOMPARE(pty.readExactly(sent.size(), 5000), sent);
        QTRY_COMPARE(w.logSink().sentCount(), quint64(sent.size()));

        QTemporaryDir logs;
        const QString logPath = logs.filePath(QStringLiteral("remote.log"));
        QVERIFY(w.startLogFile(logPath));
        pty.write(QByteArray("pong\xff\r\n"));
        QTRY_COMPARE(w.logSink().receivedCount(), quint64(7)); // the Telnet bytes are not counted
        QVERIFY(logText(w).contains(QStringLiteral("70 6F 6E 67 FF 0D 0A")));
        w.stopLogFile();
        QFile logFile(logPath);
        QVERIFY(logFile.open(QIODevice::ReadOnly));
        QVERIFY(logFile.readAll().contains("70 6F 6E 67 FF 0D 0A"));

        // Periodic sends go out through the same writer.
        part<QTextEdit>(w, "txtEdtInput")->setPlainText(QStringLiteral("AA"));
        part<QSpinBox>(w, "spnPeriod")->setValue(50);
        w.onLoopChanged();
        w.onSend();
        QByteArray periodic;
        QTRY_VERIFY((periodic += pty.readAll()).size() >= 3);
        QVERIFY(periodic.startsWith("\xAA\xAA\xAA"));
        w.onSend();
        QVERIFY(!w.sendPane().loopSending());
        QTest::mouseClick(part<AnimationSwitchButton>(w, "asbtnOpen"), Qt::LeftButton);
        QVERIFY(!w.link().isOpen());

        w.onEnumPorts();
        const int entry = selector->findText(server.url() + QStringLiteral("  (remote)"));
        QVERIFY(entry >= 0);
        QCOMPARE(selector->itemData(entry, Qt::AccessibleDescriptionRole).toString(),
                 QStringLiteral("a remote port, used before"));
        w.close();
    }
    // The next start restores the remote port and still offers it.
    MainWindow again;
    QCOMPARE(part<Combo>(again, "cmbPort")->currentText(), server.url());
    QVERIFY(part<Combo>(again, "cmbPort")->findText(server.url() + QStringLiteral("  (remote)")) >= 0);
    forgetSettings();
}

void TestRemotePort::rawTcpGreysOutTheLine()
{
    PtyPair pty;
    Ser2net server(pty.slavePath(), false);
    QVERIFY(server.start());
    MainWindow w;
    openInWindow(w, server.url());
    QVERIFY(w.link().isOpen());
    QCOMPARE(w.windowTitle(), QStringLiteral("Kolvane on %1 [raw TCP]").arg(server.url()));
    for (const char *name : {"cmbBaudRate", "cmbDataBits", "cmbParity", "cmbStopBits"}) {
        QVERIFY2(!part<QComboBox>(w, name)->isEnabled(), name);
        QVERIFY(
            part<QComboBox>(w, name)->toolTip().contains(QLatin1String("raw TCP carries only the bytes")));
    }
    QVERIFY(!part<QCheckBox>(w, "chkRTSCTS")->isEnabled());
    QCOMPARE(part<QLabel>(w, "lblLineNote")->text(),
             QStringLiteral("raw TCP carries only the bytes: the server sets the line"));
    QVERIFY(!part<QLabel>(w, "lblLineNote")->isHidden());
    const LinesView lines = w.link().lines().view();
    QVERIFY(!lines.breakEnabled);
    QVERIFY(!lines.dtrEnabled);
    QCOMPARE(lines.note, QStringLiteral("raw TCP carries only the bytes: no modem lines, no break"));
    w.closePort();
    QVERIFY(part<QComboBox>(w, "cmbBaudRate")->isEnabled());
    QCOMPARE(part<QComboBox>(w, "cmbBaudRate")->toolTip(), QStringLiteral("Baud Rate"));
    QVERIFY(part<QLabel>(w, "lblLineNote")->isHidden());
}

// ser2net killed mid-stream is a device that vanished: the bytes received stay, a balloon shows; with
// Reconnect on, a new ser2net on the same port is found and the stream goes on.
void TestRemotePort::killedServerKeepsBytesAndReconnects()
{
    PtyPair pty;
    auto server = std::make_unique<Ser2net>(pty.slavePath(), true); // restarted on its port below
    QVERIFY(server->start());
    const QString url = server->url();
    MainWindow w;
    part<QAction>(w, "actionReconnect")->trigger();
    openInWindow(w, url);
    QVERIFY(w.link().isOpen());
    {
        StreamingDevice device(pty, QByteArray(200000, 'x'));
        QTRY_VERIFY(w.logSink().receivedCount() > 10000);
        server->stop(SIGKILL);
        QTRY_VERIFY_WITH_TIMEOUT(!w.link().isOpen(), 5000);
    }
    const quint64 kept = w.logSink().receivedCount();
    QVERIFY(kept > 10000);
    QCOMPARE(balloonTexts().value(0), QStringLiteral("Read Failed"));
    QVERIFY(logText(w).contains(QStringLiteral("Port %1 disconnected: waiting for it to return").arg(url)));
    QTest::qWait(1500); // a try or two find nobody: still waiting, nothing said
    QVERIFY(w.link().reconnect().isWaiting());

    QVERIFY(server->start()); // the same port again
    QTRY_VERIFY_WITH_TIMEOUT(w.link().isOpen() && !w.link().isConnecting(), 5000);
    QVERIFY(logText(w).contains(QStringLiteral("Port %1 reconnected").arg(url)));
    QVERIFY(part<AnimationSwitchButton>(w, "asbtnOpen")->isChecked());
    pty.write(QByteArray("after"));
    QTRY_COMPARE(w.logSink().receivedCount(), kept + 5);
    w.closePort();
}

void TestRemotePort::openFailuresSayWhy()
{
    MainWindow w;
    // ser2net whose device cannot be opened accepts, says why and closes.
    Ser2net noDevice(QStringLiteral("/dev/kolvane-no-such-tty"), true);
    QVERIFY(noDevice.start());
    const QString closed = QStringLiteral("the server closed the connection at once: Device open failure");
    const struct {
        QString url;
        QString says;
    } cases[] = {
        {QStringLiteral("rfc2217://127.0.0.1:%1").arg(Ser2net::freePort()),
         QStringLiteral("connection refused")},
        {QStringLiteral("socket://127.0.0.1:%1").arg(Ser2net::freePort()),
         QStringLiteral("connection refused")},
        {QStringLiteral("tcp://127.0.0.1:2217"), QStringLiteral("unknown kind of port \"tcp://\"")},
        {QStringLiteral("rfc2217://127.0.0.1:%1").arg(noDevice.port()), closed},
        {QStringLiteral("socket://127.0.0.1:%1").arg(noDevice.port()), closed},
    };
    for (const auto &c : cases) {
        openInWindow(w, c.url);
        QVERIFY(!w.link().isOpen());
        QCOMPARE(balloonTexts().value(0), QStringLiteral("Open port failed"));
        QVERIFY2(balloonTexts().value(1).contains(c.says), qPrintable(balloonTexts().value(1)));
        QVERIFY(!part<AnimationSwitchButton>(w, "asbtnOpen")->isChecked());
        QVERIFY(part<Combo>(w, "cmbPort")->isEnabled());
        QCOMPARE(w.windowTitle(), QStringLiteral("Kolvane"));
    }

    // A silent port: the kernel accepts for a listener that never answers. The window keeps working
    // while the connect waits, and the balloon says it timed out.
    const int silent = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(silent, reinterpret_cast<sockaddr *>(&address), sizeof address);
    socklen_t size = sizeof address;
    getsockname(silent, reinterpret_cast<sockaddr *>(&address), &size);
    listen(silent, 4);
    part<Combo>(w, "cmbPort")
        ->setCurrentText(QStringLiteral("rfc2217://127.0.0.1:%1").arg(ntohs(address.sin_port)));
    w.onOpen(true);
    QVERIFY(w.link().isConnecting());
    int ticks = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(50);
    QTRY_VERIFY_WITH_TIMEOUT(!w.link().isConnecting(), 10000);
    QVERIFY(ticks > 20); // the event loop ran all along
    QCOMPARE(balloonTexts().value(0), QStringLiteral("Open port failed"));
    QVERIFY2(balloonTexts().value(1).contains(QLatin1String("timed out")),
             qPrintable(balloonTexts().value(1)));
    ::close(silent);
}

// ser2net does not drive a pseudo-terminal's modem lines: a fake server shows the Lines panel's part.
void TestRemotePort::fakeServerDrivesTheLinesPanel()
{
    FakeRfc2217Server server;
    MainWindow w;
    openInWindow(w, QString::fromStdString(server.url()));
    QVERIFY(w.link().isOpen());
    LinesPanel *panel = part<LinesPanel>(w, "linesPanel");
    QVERIFY(panel->btnDtr->isChecked());
    QCOMPARE(server.controls(), (std::vector<std::uint8_t>{1, 7, 8, 11})); // DTR and RTS on at open
    server.notifyModemState(0x10 | 0x80);
    QTRY_VERIFY(panel->lampCts->isOn() && panel->lampDcd->isOn());
    QVERIFY(!panel->lampDsr->isOn() && !panel->lampRi->isOn());
    server.notifyModemState(0x20);
    QTRY_VERIFY(panel->lampDsr->isOn() && !panel->lampCts->isOn() && !panel->lampDcd->isOn());

    QTest::mouseClick(panel->btnDtr, Qt::LeftButton);
    QVERIFY(!panel->btnDtr->isChecked());
    QCOMPARE(server.controls().size(), std::size_t(5));
    QCOMPARE(server.controls()[4], std::uint8_t(9));
    QTest::mouseClick(panel->btnBreak, Qt::LeftButton);
    QVERIFY(server.waitUntil([&] { return server.controls().size() == 7; }));
    QTRY_VERIFY(panel->btnBreak->isEnabled());
    QCOMPARE(server.controls(), (std::vector<std::uint8_t>{1, 7, 8, 11, 9, 5, 6}));
    w.closePort();

    // A server that answers nothing to DTR and RTS, as ser2net on a pseudo-terminal: the panel says so.
    FakeRfc2217Server silentLines;
    silentLines.confirmsLines = false;
    openInWindow(w, QString::fromStdString(silentLines.url()));
    QVERIFY(w.link().isOpen());
    QVERIFY(w.link().lines().view().note.startsWith(QLatin1String("the device refused to set")));
    w.closePort();
}

// A server that gives other settings than asked: the bar, the title and a balloon show what it has.
void TestRemotePort::serverAnswerShowsInTheBar()
{
    FakeRfc2217Server server;
    server.baudAnswer = 57600;
    server.parityAnswer = 5; // space
    MainWindow w;
    part<QComboBox>(w, "cmbBaudRate")->setCurrentText(QStringLiteral("115200"));
    openInWindow(w, QString::fromStdString(server.url()));
    QVERIFY(w.link().isOpen());
    QCOMPARE(part<QComboBox>(w, "cmbBaudRate")->currentText(), QStringLiteral("57600"));
    QCOMPARE(part<QComboBox>(w, "cmbParity")->currentText(), QStringLiteral("Space"));
    QCOMPARE(w.windowTitle(),
             QStringLiteral("Kolvane on %1 [57600, 8S1]").arg(QString::fromStdString(server.url())));
    QCOMPARE(balloonTexts().value(0), QStringLiteral("Port settings"));
    QCOMPARE(balloonTexts().value(1),
             QStringLiteral("the server has 57600 baud instead of 115200, space parity instead of no"));

    // A live change the server answers otherwise: the same.
    BalloonTip::hideBalloon();
    part<QComboBox>(w, "cmbParity")->setCurrentText(QStringLiteral("Even"));
    QCOMPARE(part<QComboBox>(w, "cmbParity")->currentText(), QStringLiteral("Space"));
    QCOMPARE(balloonTexts().value(1), QStringLiteral("the server has space parity instead of even"));
    w.closePort();
}

QTEST_MAIN(TestRemotePort)
#include "tst_remoteport.moc"
