// tests/transferhost.h — a transfer engine's host for tests: what the engine writes waits in a queue
// the test moves to the other side, received files go to a folder, and what the engine reports is kept.
#pragma once

#include "transfer/transferengine.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QIODevice>

#include <algorithm>
#include <utility>
#include <vector>

class TestTransferHost : public TransferHost
{
public:
    explicit TestTransferHost(const QString &folder = QString()) : _folder(folder) {}

    void write(const QByteArray &bytes) override
    {
        out += bytes;
        written += bytes.size();
        mostQueued = std::max(mostQueued, qint64(out.size()));
    }
    qint64 queued() const override { return out.size(); }
    std::unique_ptr<QIODevice> createFile(const QString &name, qint64 size) override
    {
        offered.push_back({name, size});
        if (refuse || _folder.isEmpty())
            return nullptr;
        auto file = std::make_unique<QFile>(QDir(_folder).filePath(name));
        if (file->exists() || !file->open(QIODevice::WriteOnly))
            return nullptr;
        return file;
    }
    QString refusal() const override { return QStringLiteral("the file was refused"); }
    void progress(const QString &, qint64 done, qint64) override { lastProgress = done; }
    void fileDone(const QString &name, qint64 size) override { done.push_back({name, size}); }

    // Takes up to max bytes of the queue, as a line that sends them.
    QByteArray take(qsizetype max)
    {
        const QByteArray piece = out.left(int(max));
        out.remove(0, piece.size());
        return piece;
    }

    QByteArray out;
    qint64 written = 0;
    qint64 mostQueued = 0;
    bool refuse = false;
    std::vector<std::pair<QString, qint64>> offered;
    std::vector<std::pair<QString, qint64>> done;
    qint64 lastProgress = -1;

private:
    QString _folder;
};

// A file to send, from bytes held in memory.
inline TransferSource memorySource(const QString &name, const QByteArray &bytes)
{
    auto buffer = std::make_shared<QBuffer>();
    buffer->setData(bytes);
    buffer->open(QIODevice::ReadOnly);
    return TransferSource{name, buffer, bytes.size()};
}

// Bytes of every value, then pseudo-random ones from a seed, n in all.
inline QByteArray testBytes(qsizetype n, quint32 seed = 1)
{
    QByteArray bytes(int(n), '\0');
    for (qsizetype i = 0; i < n; ++i) {
        seed = seed * 1103515245u + 12345u;
        bytes[int(i)] = i < 256 ? char(i) : char(seed >> 16);
    }
    return bytes;
}
