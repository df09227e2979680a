// serial/portprobe.cpp — the read-only busy probe behind the port list's "(Busy)" marks.
//
// SerialPort::open refuses a port for three reasons: the open fails (missing, permission, or EBUSY
// from another opener's TIOCEXCL), the device is no tty, or another description holds a flock on it.
// The probe repeats the first two with an open and a close, which change nothing on a port someone
// else holds. The third it reads from the kernel's lock table: taking the lock, even for a moment,
// would make a program that locks at the same instant fail.
#include "serial/portprobe.h"

#include "serial/locktable.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

QByteArray readLockTable()
{
    QFile file(QStringLiteral("/proc/locks"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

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
