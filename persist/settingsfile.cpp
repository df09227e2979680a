// persist/settingsfile.cpp — the settings folder's files read only when they are regular files, and
// only up to what such a file can hold.
#include "persist/settingsfile.h"

#include "log/file/appendfile.h"

#include <QFile>

#ifndef Q_OS_WIN
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace
{

[[noreturn]] void refuseNotAFile(const QString &path)
{
    const QString reason = logFileRefusal(path);
    throw Failure(reason.isEmpty() ? QStringLiteral("It is not a file") : reason);
}

[[noreturn]] void refuseSize(qint64 size, qint64 limit)
{
    throw Failure(QStringLiteral("File too large (%1 bytes, at most %2)").arg(size).arg(limit));
}

// Opens `path` into `file` for reading if it is a regular file.
void openRegularFile(QFile &file, const QString &path)
{
#ifdef Q_OS_WIN
    // Pipes and devices have no place in a folder here: only a reserved device name, which is refused
    // by its name, and a folder.
    if (!logFileRefusal(path).isEmpty())
        refuseNotAFile(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Failure(file.errorString());
#else
    // Without O_NONBLOCK the open of a pipe waits for a writer, which may never come.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        throw Failure(QString::fromLocal8Bit(std::strerror(errno)));
    struct stat info {
    };
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        refuseNotAFile(path);
    }
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw Failure(file.errorString());
    }
#endif
}

} // namespace

QByteArray readSettingsFile(const QString &path, qint64 limit)
{
    QFile file(path);
    openRegularFile(file, path);
    if (file.size() > limit)
        refuseSize(file.size(), limit);
    // A file that grows after the look above is still read no further than the limit.
    QByteArray bytes;
    bytes.reserve(int(file.size()));
    char chunk[64 * 1024];
    for (;;) {
        const qint64 n = file.read(chunk, sizeof chunk);
        if (n < 0)
            throw Failure(file.errorString());
        if (n == 0)
            break;
        bytes.append(chunk, int(n));
        if (bytes.size() > limit)
            refuseSize(bytes.size(), limit);
    }
    return bytes;
}
