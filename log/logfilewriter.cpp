// log/logfilewriter.cpp — appends the log's lines to a file on a thread of its own.
#include "log/logfilewriter.h"

#include "log/savedlog.h"
#include "persist/except_logger.h"

#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// One write call at most: a failure, or the disk falling behind, is noticed between two of them.
const qint64 WRITE_PIECE = 1024 * 1024;
// Characters each of the two buffers holds from the start: what a fast stream brings in a write's time.
const int INITIAL_BUFFER = 1024 * 1024;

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

std::unique_ptr<LogFileWriter> LogFileWriter::open(const QString &path, QString *error)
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
            refusal = kindRefusal(info.st_mode);
            if (refusal.isEmpty())
                refusal = QStringLiteral("It is not a file");
            ::close(fd);
        } else {
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            return std::unique_ptr<LogFileWriter>(new LogFileWriter(fd, QFileInfo(path).absoluteFilePath()));
        }
    }
    if (error)
        *error = refusal;
    return nullptr;
}

LogFileWriter::LogFileWriter(int fd, const QString &path) : _fd(fd), _path(path)
{
    _pending.reserve(INITIAL_BUFFER);
    start();
}

LogFileWriter::~LogFileWriter()
{
    {
        QMutexLocker lock(&_mutex);
        _stop = true;
        _wake.wakeOne();
    }
    wait();
    ::close(_fd);
}

void LogFileWriter::appendLine(const QString &ts, const QString &text)
{
    QMutexLocker lock(&_mutex);
    if (!_failure.isEmpty())
        return;
    // One line, however long, always fits in an empty buffer: only a disk that falls behind fails here.
    if (!_pending.isEmpty() && _pending.size() + ts.size() + text.size() + 1 > pendingLimit) {
        lock.unlock();
        fail(QStringLiteral("The disk did not keep up with the data"));
        return;
    }
    const bool wasEmpty = _pending.isEmpty();
    _pending += ts;
    _pending += text;
    _pending += QLatin1Char('\n');
    if (wasEmpty) // the writer sleeps only while nothing waits
        _wake.wakeOne();
}

QString LogFileWriter::failure() const
{
    QMutexLocker lock(&_mutex);
    return _failure;
}

void LogFileWriter::fail(const QString &reason)
{
    {
        QMutexLocker lock(&_mutex);
        if (!_failure.isEmpty())
            return;
        _failure = reason;
        _pending = QString();
        _wake.wakeOne();
    }
    emit failed();
}

void LogFileWriter::run()
{
    runLoggingUnhandled([this] {
        // Swapped with the buffer the lines go into, emptied but keeping its memory: once both have
        // grown to what a stream needs, adding a line only copies it, without allocating or faulting.
        QString batch;
        batch.reserve(INITIAL_BUFFER);
        QMutexLocker lock(&_mutex);
        for (;;) {
            while (!_stop && _pending.isEmpty() && _failure.isEmpty())
                _wake.wait(&_mutex);
            if (!_stop && _failure.isEmpty()) // the lines that follow within a moment share the write
                _wake.wait(&_mutex, GATHER_MS);
            if (!_failure.isEmpty() || _pending.isEmpty())
                return;
            batch.swap(_pending);
            lock.unlock();
            const bool written = write(savedLogBytes(batch));
            batch.resize(0);
            lock.relock();
            if (!written)
                return;
        }
    });
}

bool LogFileWriter::write(const QByteArray &bytes)
{
    const char *data = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(_fd, data, size_t(std::min(left, WRITE_PIECE)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            fail(n < 0 ? errnoText(errno) : QStringLiteral("The file takes no more data"));
            return false;
        }
        data += n;
        left -= n;
        if (left > 0 && !failure().isEmpty())
            return false;
    }
    // Writing on to a deleted file would succeed and keep nothing.
    struct stat info {
    };
    if (::fstat(_fd, &info) == 0 && info.st_nlink == 0) {
        fail(QStringLiteral("The file was deleted"));
        return false;
    }
    return true;
}
