// log/file/logfilewriter.cpp — appends the log's lines, or the received bytes, to a file on a thread of its
// own.
#include "log/file/logfilewriter.h"

#include "log/pane/logtext.h"
#include "log/pane/savedlog.h"
#include "persist/except_logger.h"

#include <QFileInfo>
#include <QMutexLocker>

#include <algorithm>
#include <utility>

namespace
{

// One write call at most: a failure, or the disk falling behind, is noticed between two of them.
const qint64 WRITE_PIECE = 1024 * 1024;
// Characters each of the two buffers holds from the start: what a fast stream brings in a write's time.
const int INITIAL_BUFFER = 1024 * 1024;

} // namespace

std::unique_ptr<LogFileWriter> LogFileWriter::open(const QString &path, LogFileFormat format, QString *error)
{
    std::unique_ptr<AppendFile> file = AppendFile::open(path, error);
    if (!file)
        return nullptr;
    return std::unique_ptr<LogFileWriter>(
        new LogFileWriter(std::move(file), QFileInfo(path).absoluteFilePath(), format));
}

LogFileWriter::LogFileWriter(std::unique_ptr<AppendFile> file, const QString &path, LogFileFormat format)
    : _file(std::move(file)), _path(path), _format(format)
{
    if (_format == LogFileFormat::Raw)
        _pendingBytes.reserve(INITIAL_BUFFER);
    else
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
}

void LogFileWriter::appendLine(const QString &ts, const QString &text, int rowIndent)
{
    QMutexLocker lock(&_mutex);
    if (!_failure.isEmpty())
        return;
    if (!fits(ts.size() + text.size() + 1)) {
        lock.unlock();
        fail(QStringLiteral("The disk did not keep up with the data"));
        return;
    }
    const bool wasEmpty = _pending.isEmpty() && _pendingBytes.isEmpty();
    _pending += ts;
    appendIndentedRows(_pending, text, rowIndent);
    _pending += QLatin1Char('\n');
    if (wasEmpty) // the writer sleeps only while nothing waits
        _wake.wakeOne();
}

void LogFileWriter::appendBytes(const QByteArray &bytes)
{
    QMutexLocker lock(&_mutex);
    if (!_failure.isEmpty())
        return;
    if (!fits(bytes.size())) {
        lock.unlock();
        fail(QStringLiteral("The disk did not keep up with the data"));
        return;
    }
    const bool wasEmpty = _pending.isEmpty() && _pendingBytes.isEmpty();
    _pendingBytes += bytes;
    if (wasEmpty)
        _wake.wakeOne();
}

// One line or chunk, however long, always fits in an empty buffer: only a disk that falls behind fails.
bool LogFileWriter::fits(qsizetype size) const
{
    const qsizetype waiting = _pending.size() + _pendingBytes.size();
    return waiting == 0 || waiting + size <= pendingLimit;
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
        _pendingBytes = QByteArray();
        _wake.wakeOne();
    }
    emit failed();
}

void LogFileWriter::run()
{
    runLoggingUnhandled([this] {
        // Swapped with the buffer the lines go into, emptied but keeping its memory: once both have
        // grown to what a stream needs, adding a line only copies it, without allocating or faulting.
        // A file holds lines or bytes, as its format says, so only one of the two ever fills.
        QString batch;
        QByteArray bytesBatch;
        if (_format == LogFileFormat::Raw)
            bytesBatch.reserve(INITIAL_BUFFER);
        else
            batch.reserve(INITIAL_BUFFER);
        QMutexLocker lock(&_mutex);
        for (;;) {
            while (!_stop && _pending.isEmpty() && _pendingBytes.isEmpty() && _failure.isEmpty())
                _wake.wait(&_mutex);
            if (!_stop && _failure.isEmpty()) // the lines that follow within a moment share the write
                _wake.wait(&_mutex, GATHER_MS);
            if (!_failure.isEmpty() || (_pending.isEmpty() && _pendingBytes.isEmpty()))
                return;
            batch.swap(_pending);
            bytesBatch.swap(_pendingBytes);
            lock.unlock();
            const bool written = (batch.isEmpty() || write(savedLogBytes(batch))) &&
                                 (bytesBatch.isEmpty() || write(bytesBatch));
            batch.resize(0);
            bytesBatch.resize(0);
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
        QString error;
        const qint64 n = _file->write(data, std::min(left, WRITE_PIECE), &error);
        if (n <= 0) {
            fail(n < 0 ? error : QStringLiteral("The file takes no more data"));
            return false;
        }
        data += n;
        left -= n;
        if (left > 0 && !failure().isEmpty())
            return false;
    }
    // Writing on to a deleted file would succeed and keep nothing.
    if (_file->deleted()) {
        fail(QStringLiteral("The file was deleted"));
        return false;
    }
    return true;
}
