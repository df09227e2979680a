// tests/tst_portlist.cpp — natural order of device names, the sysfs port listing and the busy probe,
// all of them read only.
#include "serial/locktable.h"
#include "serial/portlist.h"
#include "serial/portprobe.h"
#include "serial/serialport.h"
#include "tests/ptypair.h"

#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QtTest>

#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

// Checks the ordering of names, the listing of ports and the busy probe, first on made-up input
// and then on the machine itself. The listing reads a temporary tree laid out like /sys/class/tty
// and /dev, and afterwards the real folders, where the result must agree with the same
// naturalLess() that the order rows pin down. The probe looks at pseudo-terminals that the test
// holds in various ways. The holder's settings are turned into text before and after each look, so
// a probe that alters the line fails even when its answer is right.
class TestPortList : public QObject
{
    Q_OBJECT

private slots:
    void naturalOrder_data();
    void naturalOrder();
    void listingFromSysfsTree();
    void listingHasNoPhantomsAndIsSorted();
    void lockTable_data();
    void lockTable();
    void busyMarks_data();
    void busyMarks();
    void probeLeavesTheHolderAlone_data();
    void probeLeavesTheHolderAlone();
};

namespace
{

// Opening a file does not create its folder, hence the mkpath() first. A QVERIFY that fails here
// marks the test as failed but returns only from this helper; the caller goes on.
void makeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// One tty of the class folder: its `device` link points at `devicePath` (created).
void makeTty(const QString &root, const QString &name, const QString &devicePath)
{
    const QString ttyDir = root + "/sys/class/tty/" + name;
    QDir().mkpath(ttyDir);
    // An empty path leaves out the `device` link, which is how a virtual console such as tty0
    // looks in the class folder.
    if (!devicePath.isEmpty()) {
        QDir().mkpath(root + devicePath);
        QVERIFY(QFile::link(root + devicePath, ttyDir + "/device"));
    }
    makeFile(root + "/dev/" + name, QByteArray());
}

// Everything a holder set on its line, as text so that a difference shows which part changed.
QString lineState(int fd)
{
    termios tio{};
    // Two unreadable states would compare equal, so a caller must check that the first text holds
    // real settings.
    if (tcgetattr(fd, &tio) < 0)
        return QStringLiteral("unreadable");
    // The -1 stays if the ioctl fails, which sets a failed query apart from the real answers 0 and
    // 1.
    int exclusive = -1;
    ioctl(fd, TIOCGEXCL, &exclusive);
    return QStringLiteral("i=%1 o=%2 c=%3 l=%4 speed=%5/%6 cc=%7 exclusive=%8")
        .arg(tio.c_iflag, 0, 16)
        .arg(tio.c_oflag, 0, 16)
        .arg(tio.c_cflag, 0, 16)
        .arg(tio.c_lflag, 0, 16)
        .arg(cfgetispeed(&tio))
        .arg(cfgetospeed(&tio))
        .arg(QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(tio.c_cc), NCCS).toHex()))
        .arg(exclusive);
}

} // namespace

void TestPortList::naturalOrder_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("less");
    // Compared by character, '1' sorts before '2' and would put ttyUSB10 first; compared by value,
    // 2 comes before 10.
    QTest::newRow("by value") << "/dev/ttyUSB2"
                              << "/dev/ttyUSB10" << true;
    QTest::newRow("by value, reversed") << "/dev/ttyUSB10"
                                        << "/dev/ttyUSB2" << false;
    QTest::newRow("COM") << "COM2"
                         << "COM10" << true;
    QTest::newRow("prefix first") << "/dev/ttyS"
                                  << "/dev/ttyS0" << true;
    // 'A' against 'U' settles the order before the numbers 9 and 0 are reached.
    QTest::newRow("letters before value") << "/dev/ttyACM9"
                                          << "/dev/ttyUSB0" << true;
    // Equal names must not be less than each other; std::sort relies on that.
    QTest::newRow("equal") << "/dev/ttyS1"
                           << "/dev/ttyS1" << false;
    // Both runs are worth 1, yet the names differ, so one has to come first every time; this row
    // and the next fix which.
    QTest::newRow("leading zero same value") << "ttyS01"
                                             << "ttyS1" << true; // any fixed order
    QTest::newRow("leading zero, reversed") << "ttyS1"
                                            << "ttyS01" << false;
    QTest::newRow("later run decides") << "a1b2"
                                       << "a1b10" << true;
    // These numbers are too large for a 64-bit integer, so the runs can't be compared by
    // converting them to one.
    QTest::newRow("long numbers") << "x99999999999999999998"
                                  << "x99999999999999999999" << true;
}

void TestPortList::naturalOrder()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, less);
    QCOMPARE(naturalLess(a, b), less);
}

// A made-up machine: a phantom and a real legacy port, a USB adapter with a product name, a USB modem
// named only by its interface, and a virtual console.
void TestPortList::listingFromSysfsTree()
{
    QTemporaryDir dir;
    const QString root = dir.path();
    makeTty(root, "ttyS0", "/sys/devices/platform/serial8250/ttyS0");
    // Type 0 marks a slot without a UART, so ttyS0 must be missing from the result, while ttyS1
    // with type 4 stays.
    makeFile(root + "/sys/class/tty/ttyS0/type", "0\n");
    makeTty(root, "ttyS1", "/sys/devices/platform/serial8250/ttyS1");
    makeFile(root + "/sys/class/tty/ttyS1/type", "4\n");
    makeTty(root, "ttyS2", "/sys/devices/platform/serial8250/ttyS2"); // no type: no UART known
    // This link ends one folder below the USB interface, while that of ttyACM10 ends at the
    // interface itself, so the vendor and product ids lie at different heights above the two.
    makeTty(root, "ttyUSB0", "/sys/devices/usb1/1-1/1-1:1.0/ttyUSB0");
    makeFile(root + "/sys/devices/usb1/1-1/1-1:1.0/interface", "FT232R\n");
    makeFile(root + "/sys/devices/usb1/1-1/idVendor", "0403\n");
    makeFile(root + "/sys/devices/usb1/1-1/idProduct", "6001\n");
    // Product and interface texts are both present here, and the product is the one expected as
    // the description.
    makeFile(root + "/sys/devices/usb1/1-1/product", "FT232R USB UART\n");
    makeFile(root + "/sys/devices/usb1/1-1/serial", "A50285BI\n");
    // With no product file the interface text takes over, and with no serial file the hardware id
    // ends after the product number.
    makeTty(root, "ttyACM10", "/sys/devices/usb1/1-2/1-2:1.0");
    makeFile(root + "/sys/devices/usb1/1-2/1-2:1.0/interface", "CDC Abstract Control Model\n");
    makeFile(root + "/sys/devices/usb1/1-2/idVendor", "2341\n");
    makeFile(root + "/sys/devices/usb1/1-2/idProduct", "0043\n");
    makeTty(root, "ttyACM2", "/sys/devices/usb1/1-3/1-3:1.0");
    makeTty(root, "tty0", QString());
    QVERIFY(QFile::remove(root + "/dev/ttyACM2")); // listed by sysfs, but no device node

    const QList<PortRecord> ports = listPorts(root + "/sys/class/tty", root + "/dev");
    QStringList seen;
    // The 5 is the length of "/dev/", so what remains after the temporary root is the bare name.
    for (const PortRecord &p : ports)
        seen << QStringLiteral("%1|%2|%3").arg(p.device.mid(root.size() + 5), p.description, p.hwid);
    // The order is that of naturalLess(): A, S, U. A port without USB data shows "n/a" in both
    // fields.
    QCOMPARE(seen, QStringList({"ttyACM10|CDC Abstract Control Model|USB VID:PID=2341:0043", "ttyS1|n/a|n/a",
                                "ttyUSB0|FT232R USB UART|USB VID:PID=0403:6001 SER=A50285BI"}));
}

void TestPortList::listingHasNoPhantomsAndIsSorted()
{
    QElapsedTimer timer;
    timer.start();
    // Called without folders, it reads those of this machine. A machine with no ports gives an
    // empty list, and the test then passes without checking an entry.
    const QList<PortRecord> ports = listPorts();
    qInfo("listPorts: %d port(s) in %lld ms", int(ports.size()), timer.elapsed());
    for (int i = 0; i < ports.size(); ++i) {
        const PortRecord &p = ports[i];
        qInfo("  %s  %s  %s", qPrintable(p.device), qPrintable(p.description), qPrintable(p.hwid));
        QVERIFY(p.device.startsWith(QLatin1String("/dev/")));
        QVERIFY(!p.description.isEmpty());
        if (i > 0)
            QVERIFY(!naturalLess(p.device, ports[i - 1].device));
        // A legacy slot with no UART behind it must not be offered.
        if (p.device.startsWith(QLatin1String("/dev/ttyS"))) {
            QFile type(QStringLiteral("/sys/class/tty/%1/type").arg(p.device.mid(5)));
            QVERIFY(type.open(QIODevice::ReadOnly));
            QVERIFY(type.readAll().trimmed().toInt() != 0);
        }
    }
    // No pseudo-terminal or virtual console is a serial port.
    for (const PortRecord &p : ports)
        QVERIFY(!p.device.startsWith(QLatin1String("/dev/pts")) && p.device != QLatin1String("/dev/tty0"));
}

void TestPortList::lockTable_data()
{
    QTest::addColumn<QByteArray>("table");
    QTest::addColumn<bool>("locked");
    // A lock on another file, placed first so that the match has to be found beyond the first
    // line.
    const QByteArray other = "1: POSIX  ADVISORY  WRITE 812 00:19:3466 0 EOF\n";
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("flock on the port") << other + "2: FLOCK  ADVISORY  WRITE 7420 00:1a:3 0 EOF\n" << true;
    // A shared lock counts as well, and the missing line end shows that the last line is read
    // without one.
    QTest::newRow("shared flock") << QByteArray("1: FLOCK  ADVISORY  READ  7420 00:1a:3 0 EOF") << true;
    QTest::newRow("posix lock only") << QByteArray("1: POSIX  ADVISORY  WRITE 7420 00:1a:3 0 EOF\n") << false;
    // The arrow marks a request still waiting for the lock. It also moves the later fields along
    // by one.
    QTest::newRow("waiting, not holding")
        << QByteArray("1: -> FLOCK  ADVISORY  WRITE 7421 00:1a:3 0 EOF\n") << false;
    // Inode 30 begins with the 3 that is looked for, so a comparison by prefix would match
    // wrongly.
    QTest::newRow("other inode") << QByteArray("1: FLOCK  ADVISORY  WRITE 7420 00:1a:30 0 EOF\n") << false;
    QTest::newRow("other device") << QByteArray("1: FLOCK  ADVISORY  WRITE 7420 00:1b:3 0 EOF\n") << false;
    QTest::newRow("no file") << QByteArray("1: FLOCK  ADVISORY  WRITE 7420 <none>:0 0 EOF\n") << false;
}

// The device 0:0x1a, inode 3, as the table writes it: major and minor in hexadecimal.
void TestPortList::lockTable()
{
    QFETCH(QByteArray, table);
    QFETCH(bool, locked);
    QCOMPARE(hasFlock(table, makedev(0, 0x1a), 3), locked);
}

void TestPortList::busyMarks_data()
{
    QTest::addColumn<QString>("port");
    QTest::addColumn<bool>("busy");
    // The names in angle brackets are place markers: the data slot runs before the test opens its
    // pseudo-terminal, so the real path isn't known yet.
    QTest::newRow("free") << "<pty>" << false;
    QTest::newRow("open in SerialPort") << "<held>" << true;
    // A port that can't be opened counts as in use, as do a plain file and an empty name below.
    QTest::newRow("missing") << "/dev/kolvane-no-such-port" << true;
    QTest::newRow("not a tty") << "<file>" << true;
    QTest::newRow("no name") << "" << true;
}

void TestPortList::busyMarks()
{
    QFETCH(QString, port);
    QFETCH(bool, busy);
    PtyPair pty;
    if (!pty.isValid())
        QSKIP("no pseudo-terminals on this machine");
    SerialPort holder;
    QTemporaryFile file;
    // This marker has to be tested first, because the branch after it takes any text starting with
    // '<'.
    if (port == QLatin1String("<file>")) {
        QVERIFY(file.open());
        port = file.fileName();
    } else if (port.startsWith(QLatin1Char('<'))) {
        if (port == QLatin1String("<held>")) {
            holder.setPortName(pty.slavePath());
            holder.open();
        }
        port = pty.slavePath();
    }
    QCOMPARE(isPortInUse(port), busy);
}

void TestPortList::probeLeavesTheHolderAlone_data()
{
    QTest::addColumn<bool>("exclusive");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<bool>("busy");
    // Root is not refused by TIOCEXCL, just as SerialPort's own open is not.
    QTest::newRow("TIOCEXCL") << true << false << (geteuid() != 0);
    // The lock makes the port busy for root too, whom TIOCEXCL alone doesn't stop.
    QTest::newRow("TIOCEXCL and flock") << true << true << true;
    QTest::newRow("flock") << false << true << true;
    QTest::newRow("neither") << false << false << false;
}

// Another program holds the port at 38400 7E2 in canonical mode: a probe must change none of it.
void TestPortList::probeLeavesTheHolderAlone()
{
    QFETCH(bool, exclusive);
    QFETCH(bool, locked);
    QFETCH(bool, busy);
    PtyPair pty;
    if (!pty.isValid())
        QSKIP("no pseudo-terminals on this machine");
    const int holder = pty.slaveFd();
    termios tio;
    QCOMPARE(tcgetattr(holder, &tio), 0);
    // The size is a field of several bits, so it is cleared first; CS7 merely added to CS8 would
    // still read as CS8.
    tio.c_cflag = (tio.c_cflag & ~CSIZE) | CS7 | PARENB | CSTOPB;
    tio.c_lflag |= ICANON | ECHO | ISIG;
    tio.c_oflag |= OPOST;
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 7;
    QCOMPARE(cfsetspeed(&tio, B38400), 0);
    QCOMPARE(tcsetattr(holder, TCSANOW, &tio), 0);
    if (exclusive)
        QCOMPARE(ioctl(holder, TIOCEXCL), 0);
    // LOCK_NB makes a lock that is already taken fail at once instead of hanging the test.
    if (locked)
        QCOMPARE(flock(holder, LOCK_EX | LOCK_NB), 0);
    // Read back after all the changes, so it holds what the terminal accepted, not what was asked
    // for, and includes the exclusive flag.
    const QString before = lineState(holder);
    // Proves that the state was readable and the speed took effect; without this, two "unreadable"
    // texts would pass as unchanged.
    QVERIFY(before.contains(QStringLiteral("speed=%1/%1").arg(B38400)));
    QVERIFY(before.endsWith(QStringLiteral("exclusive=%1").arg(exclusive ? 1 : 0)));

    QCOMPARE(isPortInUse(pty.slavePath()), busy);
    QCOMPARE(lineState(holder), before);
    QCOMPARE(isPortInUse(pty.slavePath()), busy); // and the second look sees what the first saw
    QCOMPARE(lineState(holder), before);
}

QTEST_GUILESS_MAIN(TestPortList)
#include "tst_portlist.moc"
