// log/file/logfilewriter.h — appends the log's lines, or the received bytes, to a file on a thread of its
// own. The GUI thread only copies a line's text or a chunk's bytes into a buffer; the writer takes the
// buffer every few tens of milliseconds, encodes it and writes it, so neither the receiver nor the window
// ever waits for the disk.
#pragma once

#include "log/file/appendfile.h"
#include "log/file/logfileformat.h"

#include <QMutex>
#include <QString>
#include <QThread>
#include <QWaitCondition>

#include <memory>

class LogFileWriter : public QThread
{
    Q_OBJECT
public:
    // Lines wait at most this long before they are written.
    static const int GATHER_MS = 20;
    // Characters or bytes waiting to be written beyond which logging fails: the disk does not keep up.
    static const int PENDING_LIMIT = 64 * 1024 * 1024;

    // Opens `path` for appending, creating it, and starts the writer. Null with the reason in `error`
    // when the path is refused or cannot be opened. `format` is what the file is to hold, for its
    // writer's caller to follow: it lasts as long as the file is written.
    static std::unique_ptr<LogFileWriter> open(const QString &path, LogFileFormat format, QString *error);
    // Writes what is still waiting, unless writing failed, and closes the file.
    ~LogFileWriter() override;

    QString path() const { return _path; }
    LogFileFormat format() const { return _format; }
    // One line of the pane: its timestamp text and its text as the document holds them, and the indent
    // of its rows after the first (HEX+ASCII).
    void appendLine(const QString &ts, const QString &text, int rowIndent = 0);
    // Received bytes, written as they are.
    void appendBytes(const QByteArray &bytes);
    // Why writing failed; empty while it works.
    QString failure() const;

    // Read by appendLine only. Tests lower it.
    int pendingLimit = PENDING_LIMIT;

signals:
    // Writing failed: failure() says why and nothing more is written. Sent once, from either thread.
    void failed();

protected:
    void run() override;

private:
    LogFileWriter(std::unique_ptr<AppendFile> file, const QString &path, LogFileFormat format);
    // Whether `size` more may wait. Called with the mutex held.
    bool fits(qsizetype size) const;
    bool write(const QByteArray &bytes);
    void fail(const QString &reason);

    const std::unique_ptr<AppendFile> _file;
    const QString _path;
    const LogFileFormat _format;
    mutable QMutex _mutex;
    QWaitCondition _wake;
    QString _pending;         // lines waiting, in the document's characters
    QByteArray _pendingBytes; // received bytes waiting
    QString _failure;
    bool _stop = false;
};
