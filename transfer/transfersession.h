// transfer/transfersession.h — a file transfer over the open link, without a widget: while it runs, the
// device's bytes go to its engine instead of the log, a timer ticks it, what it writes goes out through
// the program's one writer, and received files land in the chosen folder under names of their own. The
// window shows what it reports: a line for the log at the start and at the end, and the progress.
#pragma once

#include "transfer/transferengine.h"
#include "transfer/zmodemsniffer.h"

#include <QElapsedTimer>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <functional>

// The protocol as the log and the menus name it: "XMODEM (CRC)", "YMODEM".
QString transferProtocolName(TransferProtocol protocol);
// "Sending a.bin: 81,920 of 200,000 bytes", "Receiving a.bin: 1,024 bytes" (size unknown).
QString transferProgressText(bool sending, const QString &name, qint64 done, qint64 total);

struct TransferProgress {
    QString text;
    qint64 done = 0;
    qint64 total = -1; // unknown
};

class TransferSession : public QObject, private TransferHost
{
    Q_OBJECT
public:
    // Hands bytes to the program's writer; throws Failure when the port refuses them.
    using Writer = std::function<void(const QByteArray &)>;
    using EngineMaker = std::function<std::unique_ptr<TransferEngine>(TransferHost &)>;

    explicit TransferSession(Writer writer, QObject *parent = nullptr);
    ~TransferSession() override;

    // Sends the files at `paths` (throws Failure when one cannot be opened).
    void startSend(TransferProtocol protocol, const QStringList &paths);
    // Receives into `folder`.
    void startReceive(TransferProtocol protocol, const QString &folder);
    // Either, with an engine of the caller's making (tests give theirs shorter timeouts). `files` is what
    // is sent (empty for a receive) as name and size.
    void start(const QString &protocolName, bool sending, const QString &folder, const EngineMaker &maker,
               const QList<QPair<QString, qint64>> &files = {});

    bool running() const { return _engine != nullptr; }
    // Running, or ended short a moment ago while the device's rest of it still comes: the device's bytes
    // are the session's until the line has been quiet a while.
    bool takesBytes() const { return running() || _draining || holding(); }
    // A device's ZMODEM start among its bytes while no transfer runs (transfer/zmodemsniffer.h), found
    // even when its header is split between chunks. On a find, the bytes before the header are the
    // log's (returned in `before`) and the rest is held, as is all that comes while the user decides:
    // a transfer started then is fed them, a declined one gives them back to the log.
    ZmodemSniffer::Start sniff(const QByteArray &bytes, QByteArray *before);
    bool holding() const { return !_held.isEmpty(); }
    void hold(const QByteArray &bytes)
    {
        _held += bytes;
        _heldFromDevice += bytes;
    }
    // The held bytes as the device sent them (the header's start may have come in a chunk shown before).
    const QByteArray &heldFromDevice() const { return _heldFromDevice; }
    // The held bytes for the log; the device is sent ZMODEM's abort, so that its program ends.
    QByteArray decline();
    // The held bytes for the log, nothing written (the port is going).
    QByteArray release();
    // A device's ZMODEM send is received at once, into receiveFolder(), without asking.
    bool autoReceive() const { return _autoReceive; }
    void setAutoReceive(bool on) { _autoReceive = on; }
    // Where the file dialogs open: the folder of the last file sent, the last folder received into.
    QString sendFolder() const;
    QString receiveFolder() const;
    TransferProgress progressView() const { return _progress; }

    // The device's bytes while it takes them.
    void received(const QByteArray &bytes);
    // Bytes the writer put on the line (all sends), so that the engine knows what still waits.
    void wentOut(qint64 bytes);
    // The user's cancel: the protocol's abort goes out and the transfer ends.
    void cancel();
    // The port closed under the transfer: it ends, and nothing more is written.
    void linkClosed();

signals:
    void logLine(const QString &text);      // at the start and the end
    void progressChanged();                 // progressView() changed
    void finished();                        // the end's line was given
    void leftover(const QByteArray &bytes); // the device's bytes after the end, for the log

private:
    // TransferHost
    void write(const QByteArray &bytes) override;
    qint64 queued() const override { return _queued; }
    std::unique_ptr<QIODevice> createFile(const QString &name, qint64 size) override;
    QString refusal() const override { return _refusal; }
    void progress(const QString &name, qint64 done, qint64 total) override;
    void fileDone(const QString &name, qint64 size) override;

    void afterEngine(); // ends the transfer once the engine has
    void finish(const QString &result);
    // Each file with its size; `whole` false: a file cut short with how far it came.
    QString filesText(bool whole) const;
    void tick();

    struct FileEntry {
        QString name;
        qint64 size = -1;
        qint64 done = 0;
    };

    Writer _writer;
    std::unique_ptr<TransferEngine> _engine;
    QTimer _timer;
    QElapsedTimer _clock;
    QString _protocol;
    bool _sending = false;
    QString _folder;
    QString _lastSendFolder;
    QString _lastReceiveFolder;
    QList<FileEntry> _files; // sent, or received so far
    TransferProgress _progress;
    qint64 _queued = 0;
    QString _refusal;
    QString _writeError; // the port refused a write: the transfer ends with it
    bool _draining = false;
    ZmodemSniffer _sniffer;
    QByteArray _held; // from a ZMODEM start found on, while no transfer runs, its header whole
    QByteArray _heldFromDevice;
    bool _autoReceive = false;
    qint64 _lastByteMs = 0;
    qint64 _drainStartMs = 0;
};
