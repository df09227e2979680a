// tests/tst_portlist.cpp — natural order of device names and the sysfs port listing (read only).
#include "serial/portlist.h"

#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

class TestPortList : public QObject
{
    Q_OBJECT

private slots:
    void naturalOrder_data();
    void naturalOrder();
    void listingFromSysfsTree();
    void listingHasNoPhantomsAndIsSorted();
};

namespace
{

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
    if (!devicePath.isEmpty()) {
        QDir().mkpath(root + devicePath);
        QVERIFY(QFile::link(root + devicePath, ttyDir + "/device"));
    }
    makeFile(root + "/dev/" + name, QByteArray());
}

} // namespace

void TestPortList::naturalOrder_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("less");
    QTest::newRow("by value") << "/dev/ttyUSB2"
                              << "/dev/ttyUSB10" << true;
    QTest::newRow("by value, reversed") << "/dev/ttyUSB10"
                                        << "/dev/ttyUSB2" << false;
    QTest::newRow("COM") << "COM2"
                         << "COM10" << true;
    QTest::newRow("prefix first") << "/dev/ttyS"
                                  << "/dev/ttyS0" << true;
    QTest::newRow("letters before value") << "/dev/ttyACM9"
                                          << "/dev/ttyUSB0" << true;
    QTest::newRow("equal") << "/dev/ttyS1"
                           << "/dev/ttyS1" << false;
    QTest::newRow("leading zero same value") << "ttyS01"
                                             << "ttyS1" << true; // any fixed order
    QTest::newRow("leading zero, reversed") << "ttyS1"
                                            << "ttyS01" << false;
    QTest::newRow("later run decides") << "a1b2"
                                       << "a1b10" << true;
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
    makeFile(root + "/sys/class/tty/ttyS0/type", "0\n");
    makeTty(root, "ttyS1", "/sys/devices/platform/serial8250/ttyS1");
    makeFile(root + "/sys/class/tty/ttyS1/type", "4\n");
    makeTty(root, "ttyS2", "/sys/devices/platform/serial8250/ttyS2"); // no type: no UART known
    makeTty(root, "ttyUSB0", "/sys/devices/usb1/1-1/1-1:1.0/ttyUSB0");
    makeFile(root + "/sys/devices/usb1/1-1/1-1:1.0/interface", "FT232R\n");
    makeFile(root + "/sys/devices/usb1/1-1/idVendor", "0403\n");
    makeFile(root + "/sys/devices/usb1/1-1/idProduct", "6001\n");
    makeFile(root + "/sys/devices/usb1/1-1/product", "FT232R USB UART\n");
    makeFile(root + "/sys/devices/usb1/1-1/serial", "A50285BI\n");
    makeTty(root, "ttyACM10", "/sys/devices/usb1/1-2/1-2:1.0");
    makeFile(root + "/sys/devices/usb1/1-2/1-2:1.0/interface", "CDC Abstract Control Model\n");
    makeFile(root + "/sys/devices/usb1/1-2/idVendor", "2341\n");
    makeFile(root + "/sys/devices/usb1/1-2/idProduct", "0043\n");
    makeTty(root, "ttyACM2", "/sys/devices/usb1/1-3/1-3:1.0");
    makeTty(root, "tty0", QString());
    QVERIFY(QFile::remove(root + "/dev/ttyACM2")); // listed by sysfs, but no device node

    const QList<PortRecord> ports = listPorts(root + "/sys/class/tty", root + "/dev");
    QStringList seen;
    for (const PortRecord &p : ports)
        seen << QStringLiteral("%1|%2|%3").arg(p.device.mid(root.size() + 5), p.description, p.hwid);
    QCOMPARE(seen, QStringList({"ttyACM10|CDC Abstract Control Model|USB VID:PID=2341:0043", "ttyS1|n/a|n/a",
                                "ttyUSB0|FT232R USB UART|USB VID:PID=0403:6001 SER=A50285BI"}));
}

void TestPortList::listingHasNoPhantomsAndIsSorted()
{
    QElapsedTimer timer;
    timer.start();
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

QTEST_GUILESS_MAIN(TestPortList)
#include "tst_portlist.moc"
