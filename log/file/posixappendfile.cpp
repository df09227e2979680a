// log/file/posixappendfile.cpp — the log file on POSIX: open with O_APPEND, write, fstat.
#include "log/file/appendfile.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// Refuses paths that are not regular files, then appends through a plain descriptor. The path is
// looked at by stat before the open and the descriptor by fstat after it, since the file may be
// swapped in between. Both looks word their refusal through kindRefusal. An AppendFile owns its
// descriptor from a successful open until its destructor closes it.
QString kindRefusal(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("It is a folder, not a file");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("It is a device, not a file");
    if (S_ISFIFO(mode))
        return QStringLiteral("It is a pipe, not a file");
    if (S_ISSOCK(mode))
        return QStringLiteral("It is a socket, not a file");
    // Empty for a regular file, but also for a mode of no known kind, so open() tests S_ISREG
    // itself.
    return QString();
}

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

QString logFileRefusal(const QString &path)
{
    if (path.isEmpty())
        return QStringLiteral("No file was named");
    struct stat info {
    };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return QString(); // created when opened; a missing folder fails there, with its own reason
    return kindRefusal(info.st_mode);
}

std::unique_ptr<AppendFile> AppendFile::open(const QString &path, QString *error)
{
    QString refusal = logFileRefusal(path);
    if (refusal.isEmpty()) {
        // Not blocking: a pipe put in the file's place since it was looked at must not hang the window.
        const int fd = ::open(QFile::encodeName(path).constData(),
                              O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
        struct stat info {
        };
        if (fd < 0) {
            refusal = errnoText(errno);
        } else if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
            // If fstat failed, the mode is still the zero it was initialised to, which matches no
            // kind, and the general text below is used.
            refusal = kindRefusal(info.st_mode);
            if (refusal.isEmpty())
                refusal = QStringLiteral("It is not a file");
            ::close(fd);
        } else {
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            return std::unique_ptr<AppendFile>(new AppendFile(fd));
        }
    }
    // Reached only on failure; a successful open leaves the caller's string untouched.
    if (error)
        *error = refusal;
    return nullptr;
}

AppendFile::~AppendFile()
{
    ::close(int(_handle));
}

qint64 AppendFile::write(const char *data, qint64 n, QString *error)
{
    for (;;) {
        const ssize_t written = ::write(int(_handle), data, size_t(n));
        // A signal came before anything was written, so the same call is repeated. A short write
        // is returned as it is, for the caller to go on from.
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0 && error)
            *error = errnoText(errno);
        return written;
    }
}

bool AppendFile::deleted() const
{
    struct stat info {
    };
    // Asks the descriptor, not the path: a renamed file, or one with another hard link, still has
    // a link and does not count as deleted. A failed fstat reads as not deleted.
    return ::fstat(int(_handle), &info) == 0 && info.st_nlink == 0;
}
