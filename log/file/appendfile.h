// log/file/appendfile.h — the file the log is appended to, with this system's own calls (one file per
// system): which paths are refused, the open for appending, writes that report the system's reason for
// a failure, and a file deleted while it is written.
#pragma once

#include <QString>
#include <QtGlobal>

#include <memory>

// Why a path may not be logged to: it is a folder, a device, a pipe or a socket. Empty for a regular
// file or a path that does not exist yet. Symbolic links are followed.
QString logFileRefusal(const QString &path);

class AppendFile
{
public:
    // Opens `path` for appending, creating it. Null with the reason in `error` when the path is refused,
    // when what opened is no regular file (it took the place of the one that was looked at), or when
    // the open fails. A pipe in the file's place never blocks the open.
    static std::unique_ptr<AppendFile> open(const QString &path, QString *error);
    ~AppendFile();
    AppendFile(const AppendFile &) = delete;
    AppendFile &operator=(const AppendFile &) = delete;

    // Writes up to `n` bytes at the end of the file in one call. How many went; 0 when the file takes
    // no more; -1 with the system's reason in `error`.
    qint64 write(const char *data, qint64 n, QString *error);
    // Whether the file was deleted while open: what is written on would not be kept.
    bool deleted() const;

private:
    explicit AppendFile(qintptr handle) : _handle(handle) {}

    const qintptr _handle; // the descriptor, or the Windows file handle
};
