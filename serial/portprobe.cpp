// serial/portprobe.cpp — the read-only busy probe behind the port list's "(Busy)" marks.
//
// SerialPort::open refuses a port for three reasons: the open fails (missing, permission, or EBUSY
// from another opener's TIOCEXCL), the device is no tty, or another description holds a flock on it.
// The probe repeats the first two with an open and a close, which change nothing on a port someone
// else holds. The third it reads from the kernel's lock table: taking the lock, even for a moment,
// would make a program that locks at the same instant fail.
#include "serial/portprobe.h"

#include <QFile>
#include <QList>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace
{

// "00:1a:3": major and minor in hexadecimal, the inode in decimal.
bool sameFile(const QByteArray &field, dev_t device, ino_t inode)
{
    const QList<QByteArray> parts = field.split(':');
    if (parts.size() != 3)
        return false;
    bool okMajor = false, okMinor = false, okInode = false;
    const uint majorNumber = parts[0].toUInt(&okMajor, 16);
    const uint minorNumber = parts[1].toUInt(&okMinor, 16);
    const qulonglong inodeNumber = parts[2].toULongLong(&okInode, 10);
    return okMajor && okMinor && okInode && majorNumber == major(device) && minorNumber == minor(device) &&
           inodeNumber == inode;
}

QByteArray readLockTable()
{
    QFile file(QStringLiteral("/proc/locks"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

bool hasFlock(const QByteArray &procLocks, dev_t device, ino_t inode)
{
    for (const QByteArray &line : procLocks.split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 6 || fields.contains("->") || fields[1] != "FLOCK")
            continue;
        for (const QByteArray &field : fields)
            if (sameFile(field, device, inode))
                return true;
    }
    return false;
}

bool isPortInUse(const QString &name)
{
    if (name.isEmpty())
        return true;
    const QByteArray path = QFile::encodeName(name);
    // A port we may only read is no port we can use; the permission is asked without opening for
    // writing, so the probe never holds a port open for writing.
    if (::access(path.constData(), R_OK | W_OK) != 0)
        return true;
    const int fd = ::open(path.constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return true;
    struct stat st {
    };
    const bool usable = isatty(fd) && fstat(fd, &st) == 0;
    ::close(fd);
    return !usable || hasFlock(readLockTable(), st.st_dev, st.st_ino);
}
