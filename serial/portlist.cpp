// serial/portlist.cpp — the serial ports present: read from sysfs on Linux, from the serial core's
// COM port listing on Windows.
//
// sysfs already holds everything the list shows (device, USB product and ids), costs no dependency and
// no open of any device; Qt's own port listing would add a module only to read the same files.
#include "serial/portlist.h"
#include "serial/core/naturalsort.h"

bool naturalLess(const QString &a, const QString &b)
{
    return naturalLess(a.toStdString(), b.toStdString());
}

#ifdef _WIN32

#include "serial/core/winportlist.h"

QList<PortRecord> listPorts()
{
    QList<PortRecord> ports;
    for (const serialcore::PortInfo &port : serialcore::listWindowsPorts())
        ports.append({QString::fromStdString(port.device), QString::fromStdString(port.description),
                      QString::fromStdString(port.hwid)});
    return ports;
}

#else

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace
{

QString readAttribute(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll()).trimmed();
}

// The serial core creates a port for every legacy ttyS slot; `type` 0 means no UART answered there.
bool hasUart(const QString &ttyDir, const QString &name)
{
    const QString type = readAttribute(ttyDir + QStringLiteral("/type"));
    if (type.isEmpty())
        return !name.startsWith(QLatin1String("ttyS"));
    return type.toInt() != 0;
}

// Walks up from the tty's device towards the USB device that carries it, taking the interface's name
// and the device's product and ids on the way.
void readUsbInfo(const QString &devicePath, PortRecord &record)
{
    QString interfaceName;
    QDir dir(devicePath);
    for (int level = 0; level < 4; ++level) {
        const QString here = dir.absolutePath();
        if (interfaceName.isEmpty())
            interfaceName = readAttribute(here + QStringLiteral("/interface"));
        if (QFileInfo::exists(here + QStringLiteral("/idVendor"))) {
            const QString product = readAttribute(here + QStringLiteral("/product"));
            record.description = !product.isEmpty() ? product : interfaceName;
            record.hwid = QStringLiteral("USB VID:PID=%1:%2")
                              .arg(readAttribute(here + QStringLiteral("/idVendor")),
                                   readAttribute(here + QStringLiteral("/idProduct")));
            const QString serial = readAttribute(here + QStringLiteral("/serial"));
            if (!serial.isEmpty())
                record.hwid += QStringLiteral(" SER=") + serial;
            return;
        }
        if (!dir.cdUp())
            break;
    }
    if (!interfaceName.isEmpty())
        record.description = interfaceName;
}

} // namespace

QList<PortRecord> listPorts()
{
    return listPorts(QStringLiteral("/sys/class/tty"), QStringLiteral("/dev"));
}

QList<PortRecord> listPorts(const QString &ttyClassDir, const QString &devDir)
{
    QList<PortRecord> ports;
    const QStringList names = QDir(ttyClassDir).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System);
    for (const QString &name : names) {
        const QString ttyDir = ttyClassDir + QLatin1Char('/') + name;
        const QFileInfo device(ttyDir + QStringLiteral("/device"));
        if (!device.exists()) // virtual consoles and ptys have no hardware behind them
            continue;
        if (!hasUart(ttyDir, name))
            continue;
        PortRecord record;
        record.device = devDir + QLatin1Char('/') + name;
        if (!QFileInfo::exists(record.device))
            continue;
        record.description = QStringLiteral("n/a");
        record.hwid = QStringLiteral("n/a");
        readUsbInfo(device.canonicalFilePath(), record);
        ports.append(record);
    }
    std::sort(ports.begin(), ports.end(),
              [](const PortRecord &x, const PortRecord &y) { return naturalLess(x.device, y.device); });
    return ports;
}

#endif
