// transfer/transferengine.h — a file transfer protocol (XMODEM, YMODEM, ZMODEM) as a state machine that
// owns no thread, no port and no window. The program around it feeds it what the device sent and the
// passing of time, and it answers through its host: bytes to write, files to create, progress. So the
// same engine runs in the window over the open port, and in a test over a fake link or a pty.
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <memory>
#include <vector>

class QIODevice;

enum class TransferProtocol { XmodemChecksum, XmodemCrc, Xmodem1k, Ymodem, Zmodem };

// What an engine needs from the program around it.
class TransferHost
{
public:
    virtual ~TransferHost() = default;
    // Queues bytes for the device; never blocks.
    virtual void write(const QByteArray &bytes) = 0;
    // Bytes queued by write() that have not gone out yet. A streaming sender keeps this small, so that a
    // cancel goes out at once and a slow line never holds a whole file in memory.
    virtual qint64 queued() const = 0;
    // Receiving: a new file for the name the sender gave (empty when the protocol carries none) and its
    // size (-1 when unknown). The host chooses where it goes and never overwrites a file; nullptr refuses
    // it, and the engine then aborts the transfer with the host's refusal().
    virtual std::unique_ptr<QIODevice> createFile(const QString &name, qint64 size) = 0;
    virtual QString refusal() const = 0;
    // The file under way and how far it is; total is -1 when unknown.
    virtual void progress(const QString &name, qint64 done, qint64 total) = 0;
    // A file sent or received whole: its name as it was stored or sent, and its size.
    virtual void fileDone(const QString &name, qint64 size) = 0;
};

// A file to send: its name as the receiver sees it (no folder), its content and its size.
struct TransferSource {
    QString name;
    std::shared_ptr<QIODevice> device;
    qint64 size = 0;
};

class TransferEngine
{
public:
    enum class State { Running, Done, Cancelled, Failed };
    virtual ~TransferEngine() = default;

    // Begins: a receiver sends its first request, a sender waits for the receiver's.
    virtual void start(qint64 nowMs) = 0;
    // Bytes the device sent.
    virtual void received(const char *data, qsizetype n, qint64 nowMs) = 0;
    // Called at least every 20 ms while running, and when the host's queue has drained: timeouts,
    // retries, and a streaming sender's next pieces.
    virtual void tick(qint64 nowMs) = 0;
    // The user's cancel: writes the protocol's abort, so the device side ends too. State Cancelled, at
    // once or, when the device may not hear the abort yet (an XMODEM receiver drops what follows a block
    // until it has answered it), after its next answer or a short wait; a second cancel ends it at once.
    virtual void cancel() = 0;

    virtual State state() const = 0;
    // Why it ended when it did not end Done, in words for the log: "cancelled by the device",
    // "the device stopped answering", "the receiver refused the file" and the like.
    virtual QString message() const = 0;
    // Bytes that arrived after the transfer's end and belong to the log again.
    virtual QByteArray takeLeftover() = 0;
};

std::unique_ptr<TransferEngine> makeTransferSender(TransferProtocol protocol, TransferHost &host,
                                                   std::vector<TransferSource> files);
std::unique_ptr<TransferEngine> makeTransferReceiver(TransferProtocol protocol, TransferHost &host);
