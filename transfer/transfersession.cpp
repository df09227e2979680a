// transfer/transfersession.cpp — one file transfer over the open link, its engine fed and ticked, its
// files named and created, its start and end told as lines for the log.
#include "transfer/transfersession.h"

#include "persist/failure.h"
#include "transfer/receivedname.h"
#include "transfer/zmodem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>

#include <utility>

namespace
{

// Ticks while running: the engines' timeouts and a streaming sender's next pieces.
const int TICK_MS = 20;
// After a transfer ended short, the device's blocks still under way are the transfer's, not the log's,
// until the line is this quiet, or this long at most.
const qint64 DRAIN_QUIET_MS = 500;
const qint64 DRAIN_MAX_MS = 5000;

// The locale is fixed to English so that 1024 reads "1,024" whatever the system's settings are.
QString bytesText(qint64 n)
{
    return QLocale(QLocale::English).toString(n);
}

} // namespace

QString transferProtocolName(TransferProtocol protocol)
{
    switch (protocol) {
    case TransferProtocol::XmodemChecksum:
        return QStringLiteral("XMODEM (checksum)");
    case TransferProtocol::XmodemCrc:
        return QStringLiteral("XMODEM (CRC)");
    case TransferProtocol::Xmodem1k:
        return QStringLiteral("XMODEM (1K)");
    case TransferProtocol::Ymodem:
        return QStringLiteral("YMODEM");
    case TransferProtocol::Zmodem:
        return QStringLiteral("ZMODEM");
    }
    return QString();
}

QString transferProgressText(bool sending, const QString &name, qint64 done, qint64 total)
{
    const QString verb = sending ? QStringLiteral("Sending") : QStringLiteral("Receiving");
    // A negative total means the size is unknown, and the text then gives just the count so far.
    // The arguments go into one arg() call, so a "%2" inside a file name is not taken for a
    // placeholder.
    if (total < 0)
        return QStringLiteral("%1 %2: %3 bytes").arg(verb, name, bytesText(done));
    return QStringLiteral("%1 %2: %3 of %4 bytes").arg(verb, name, bytesText(done), bytesText(total));
}

TransferSession::TransferSession(Writer writer, QObject *parent) : QObject(parent), _writer(std::move(writer))
{
    _timer.setInterval(TICK_MS);
    connect(&_timer, &QTimer::timeout, this, &TransferSession::tick);
}

TransferSession::~TransferSession() = default;

QString TransferSession::sendFolder() const
{
    return _lastSendFolder.isEmpty() ? QDir::homePath() : _lastSendFolder;
}

QString TransferSession::receiveFolder() const
{
    if (!_lastReceiveFolder.isEmpty())
        return _lastReceiveFolder;
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    // The system may name no download folder, or one that does not exist; the home folder stands
    // in for both.
    return downloads.isEmpty() || !QFileInfo(downloads).isDir() ? QDir::homePath() : downloads;
}

// Opens each file before start() touches the running state, so a file that cannot be opened throws
// with no engine made and nothing logged. The send folder may already have moved to that of a file
// opened earlier in the list.
void TransferSession::startSend(TransferProtocol protocol, const QStringList &paths)
{
    std::vector<TransferSource> sources;
    QList<QPair<QString, qint64>> files;
    for (const QString &path : paths) {
        auto file = std::make_shared<QFile>(path);
        if (!file->open(QIODevice::ReadOnly))
            throw Failure(QStringLiteral("%1: '%2'").arg(file->errorString(), path));
        const QString name = QFileInfo(path).fileName();
        _lastSendFolder = QFileInfo(path).absolutePath();
        files.append({name, file->size()});
        sources.push_back({name, file, file->size()});
    }
    // The maker takes `sources` by reference and empties it. That holds because start() calls it
    // once, before this function returns; a maker kept for later would find the list gone.
    start(
        transferProtocolName(protocol), true, QString(),
        [protocol, &sources](TransferHost &host) {
            return makeTransferSender(protocol, host, std::move(sources));
        },
        files);
}

void TransferSession::startReceive(TransferProtocol protocol, const QString &folder)
{
    _lastReceiveFolder = folder;
    start(transferProtocolName(protocol), false, folder,
          [protocol](TransferHost &host) { return makeTransferReceiver(protocol, host); });
}

void TransferSession::start(const QString &protocolName, bool sending, const QString &folder,
                            const EngineMaker &maker, const QList<QPair<QString, qint64>> &files)
{
    _protocol = protocolName;
    _sending = sending;
    _folder = folder;
    _files.clear();
    for (const auto &file : files)
        _files.append({file.first, file.second, 0});
    _queued = 0;
    _writeError.clear();
    _draining = false;
    _sniffer.reset();
    // Bytes held while the user decided are moved aside here and fed to the engine at the end,
    // once it has started.
    const QByteArray held = std::exchange(_held, QByteArray());
    _heldFromDevice.clear();
    _engine = maker(*this);
    _progress = {QStringLiteral("%1: waiting for the device").arg(_protocol), 0, -1};
    emit logLine(
        sending
            ? QStringLiteral("%1 send of %2 started").arg(_protocol, filesText(true))
            : QStringLiteral("%1 receive into %2 started").arg(_protocol, QDir::toNativeSeparators(folder)));
    emit progressChanged();
    // The engine's times and the log's seconds are all read from this clock, so it starts before
    // the engine does.
    _clock.start();
    _timer.start();
    _engine->start(_clock.elapsed());
    // The engine's first write may already have been refused by the port; this ends the transfer
    // now instead of at the next tick.
    afterEngine();
    if (!held.isEmpty())
        received(held);
}

ZmodemSniffer::Start TransferSession::sniff(const QByteArray &bytes, QByteArray *before)
{
    const ZmodemSniffer::Start start = _sniffer.feed(bytes.constData(), bytes.size());
    if (start == ZmodemSniffer::Start::None)
        return start;
    // The header may have begun in an earlier chunk, already shown: the engine gets it whole.
    const QByteArray header = ZmodemSniffer::header(start);
    *before = bytes.left(qMax<qsizetype>(0, _sniffer.at() - header.size()));
    _held = header + bytes.mid(_sniffer.at());
    // Just this chunk's part, unlike _held with its rebuilt header, so that giving it back to the
    // log repeats nothing already shown.
    _heldFromDevice = bytes.mid(before->size());
    return start;
}

QByteArray TransferSession::decline()
{
    _sniffer.reset();
    // write() drops everything while an earlier error stands, so the error is cleared for the
    // abort to go out.
    _writeError.clear();
    makeZmodemReceiver(*this)->cancel(); // its abort, as a cancelled transfer's
    return release();
}

QByteArray TransferSession::release()
{
    _sniffer.reset();
    _held.clear();
    return std::exchange(_heldFromDevice, QByteArray());
}

void TransferSession::received(const QByteArray &bytes)
{
    // Stamped even without an engine: while draining, the bytes are dropped below but still put
    // off the end of the quiet wait.
    _lastByteMs = _clock.elapsed();
    if (!_engine)
        return;
    _engine->received(bytes.constData(), bytes.size(), _clock.elapsed());
    afterEngine();
}

void TransferSession::wentOut(qint64 bytes)
{
    // Kept from going below zero, since the count covers all sends, not just the transfer's, and a
    // refused write has already reset it.
    _queued = qMax<qint64>(0, _queued - bytes);
}

void TransferSession::tick()
{
    if (_draining) {
        const qint64 now = _clock.elapsed();
        // With the last byte at 1200 ms, the tick at 1700 ms or just after ends the drain. A
        // device that never pauses is cut off 5000 ms after the drain began.
        if (now - _lastByteMs >= DRAIN_QUIET_MS || now - _drainStartMs >= DRAIN_MAX_MS) {
            _draining = false;
            _timer.stop();
        }
        return;
    }
    if (!_engine)
        return;
    _engine->tick(_clock.elapsed());
    afterEngine();
}

void TransferSession::cancel()
{
    if (!_engine)
        return;
    _engine->cancel();
    afterEngine();
}

void TransferSession::linkClosed()
{
    // Ends directly instead of through the engine's cancel(), which would try to write an abort to
    // a closed port.
    if (_engine)
        finish(QStringLiteral("the port was closed"));
}

void TransferSession::afterEngine()
{
    if (!_engine)
        return;
    // Checked before the engine's state, because write() returns nothing to the engine and it may
    // still believe it is running.
    if (!_writeError.isEmpty())
        return finish(_writeError);
    switch (_engine->state()) {
    case TransferEngine::State::Running:
        return;
    case TransferEngine::State::Done:
        return finish(QString());
    case TransferEngine::State::Cancelled:
    case TransferEngine::State::Failed:
        // The message must not be empty: finish() reads an empty result as success.
        return finish(_engine->message());
    }
}

// The end's line: "YMODEM send of a.bin (1,024 bytes): done in 1.2 s", or what ended it and when.
void TransferSession::finish(const QString &result)
{
    // Fetched before the engine that holds it is destroyed.
    const QByteArray rest = _engine->takeLeftover();
    _engine.reset();
    // A short end keeps the timer running, as tick() is what ends the drain; a good end stops it
    // at once.
    _draining = !result.isEmpty();
    if (_draining)
        _drainStartMs = _lastByteMs = _clock.elapsed();
    else
        _timer.stop();
    const double seconds = _clock.elapsed() / 1000.0;
    const QString what = _sending ? QStringLiteral("send") : QStringLiteral("receive");
    const QString time = QString::number(seconds, 'f', 1);
    emit logLine(
        result.isEmpty()
            ? QStringLiteral("%1 %2 of %3: done in %4 s").arg(_protocol, what, filesText(false), time)
            : QStringLiteral("%1 %2 of %3: %4 after %5 s")
                  .arg(_protocol, what, filesText(false), result, time));
    // The engine is gone by now, so running() is already false for whoever handles this signal.
    emit finished();
    // After a short end the rest belongs to the broken transfer and is not passed to the log.
    if (!rest.isEmpty() && !_draining)
        emit leftover(rest);
}

QString TransferSession::filesText(bool whole) const
{
    if (_files.isEmpty())
        return QStringLiteral("no file");
    QStringList parts;
    for (const FileEntry &file : _files) {
        if (file.size < 0)
            parts.append(QStringLiteral("%1 (%2 bytes)").arg(file.name, bytesText(file.done)));
        else if (!whole && file.done < file.size)
            parts.append(QStringLiteral("%1 (%2 of %3 bytes)")
                             .arg(file.name, bytesText(file.done), bytesText(file.size)));
        else
            parts.append(QStringLiteral("%1 (%2 bytes)").arg(file.name, bytesText(file.size)));
    }
    return parts.join(QStringLiteral(", "));
}

void TransferSession::write(const QByteArray &bytes)
{
    if (!_writeError.isEmpty())
        return;
    // Counted before the writer runs, so that bytes reported out during the call are subtracted
    // from a sum that includes them.
    _queued += bytes.size();
    try {
        _writer(bytes);
    } catch (const Failure &e) {
        // The exception stops here and does not pass through the engine; afterEngine() finds the
        // text and ends the transfer with it.
        _queued = 0;
        _writeError = e.message();
    }
}

std::unique_ptr<QIODevice> TransferSession::createFile(const QString &name, qint64 size)
{
    const QString stored = freeFileName(_folder, safeFileName(name, QStringLiteral("received.bin")));
    auto file = std::make_unique<QFile>(QDir(_folder).filePath(stored));
    // NewOnly makes the open fail if the name was taken in the meantime, so an existing file is
    // not overwritten.
    if (!file->open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        _refusal = QStringLiteral("%1 could not be created: %2").arg(stored, file->errorString());
        return nullptr;
    }
    // Listed once the file exists, under its stored name, which may differ from the one the device
    // gave.
    _files.append({stored, size, 0});
    return file;
}

void TransferSession::progress(const QString &name, qint64 done, qint64 total)
{
    FileEntry *entry = nullptr;
    if (_sending) {
        // Two files sent may share a name; skipping entries already complete leads to the one
        // under way. An empty file matches none, and the text then uses the name passed in.
        for (FileEntry &file : _files)
            if (file.name == name && file.done < file.size) {
                entry = &file;
                break;
            }
    } else if (!_files.isEmpty()) {
        // Received files come one after another, so the last entry is the current one.
        entry = &_files.last();
    }
    if (entry)
        entry->done = done;
    _progress = {transferProgressText(_sending, entry ? entry->name : name, done, total), done, total};
    emit progressChanged();
}

void TransferSession::fileDone(const QString &name, qint64 size)
{
    if (_sending) {
        for (FileEntry &file : _files)
            if (file.name == name && file.done < file.size) {
                file.done = file.size;
                return;
            }
    } else if (!_files.isEmpty()) {
        _files.last().done = size;
        // An unknown size becomes the count received. A known one stays, so a file that ended
        // early still shows both numbers.
        if (_files.last().size < 0)
            _files.last().size = size;
    }
}
