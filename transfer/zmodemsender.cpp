// transfer/zmodemsender.cpp — the sending side of a ZMODEM session.
#include "transfer/zmodemsender.h"

#include <QDateTime>
#include <QFileDevice>
#include <QIODevice>

using namespace zmodem;

namespace
{

constexpr qint64 SubpacketSize = 1024;
// The queue is refilled below this, so it holds at most about two subpackets: a cancel goes out after
// them, and a slow line never holds much of a file in memory.
constexpr qint64 QueueTarget = 1024;
// While streaming, a subpacket this often ends with ZCRCQ, which asks the receiver for a ZACK without
// pausing: a receiver that has gone is found without sending it the whole file.
constexpr qint64 QueryEvery = 32768;

// ZFILE's subpacket: the name, NUL, then size, modification time and mode (both octal), serial number,
// files left and bytes left, NUL.
QByteArray fileInfo(const TransferSource &source, qint64 filesLeft, qint64 bytesLeft)
{
    qint64 modified = QDateTime::currentSecsSinceEpoch();
    if (const auto *file = dynamic_cast<const QFileDevice *>(source.device.get())) {
        const QDateTime time = file->fileTime(QFileDevice::FileModificationTime);
        if (time.isValid())
            modified = time.toSecsSinceEpoch();
    }
    QByteArray info = source.name.toUtf8();
    info.append('\0');
    info.append(QByteArray::number(source.size) + ' ' + QByteArray::number(modified, 8) + " 100644 0 " +
                QByteArray::number(filesLeft) + ' ' + QByteArray::number(bytesLeft));
    info.append('\0');
    return info;
}

} // namespace

ZmodemSender::ZmodemSender(TransferHost &host, std::vector<TransferSource> files,
                           const ZmodemTimeouts &timeouts)
    : ZmodemSession(host, timeouts), _files(std::move(files))
{
}

void ZmodemSender::start(qint64 nowMs)
{
    setNow(nowMs);
    // "rz" starts the receiving program on a device that sits at its shell.
    _host.write(QByteArrayLiteral("rz\r") + hexHeader(Header::at(ZRQINIT, 0)));
    expect();
}

void ZmodemSender::tick(qint64 nowMs)
{
    setNow(nowMs);
    if (!running())
        return;
    if (_step == Step::Streaming) {
        const qint64 queued = _host.queued();
        if (queued < _queuedAfterWrite || queued == 0)
            _drainedAt = nowMs;
        _queuedAfterWrite = queued;
        // A line that takes nothing, or a receiver that answers no query, for as long as the receiver may
        // stay silent: the receiver has gone.
        const qint64 patience = _timeouts.replyMs * _timeouts.tries;
        if ((queued > 0 && nowMs - _drainedAt >= patience) || (_queried && nowMs - _queriedAt >= patience)) {
            fail(QStringLiteral("the device stopped answering"));
            return;
        }
        stream();
        return;
    }
    // Every file was confirmed by the ZRINIT after its ZEOF: a lost answer to ZFIN loses nothing.
    if (_step == Step::Closing && nowMs - _finSentAt >= _timeouts.replyMs) {
        finish(State::Done);
        return;
    }
    if (timedOut())
        resend();
}

void ZmodemSender::onFrame(FrameReader::Event event)
{
    // A garbled answer is asked for again by the wait's retry; only headers move the sender on.
    if (event == FrameReader::Event::Header)
        onHeader(_reader.header());
}

void ZmodemSender::onHeader(const Header &header)
{
    heard();
    _queried = false;
    switch (header.type) {
    case ZRINIT:
        if (_step == Step::Greeting) {
            takeAbilities(header);
            nextFile();
        } else if (_step == Step::Ending) {
            _host.fileDone(file().name, file().size);
            ++_index;
            nextFile();
        }
        // A ZRINIT while a file is offered answers our ZRQINIT a second time (the receiver was already
        // inviting when the session began); a lost ZFILE is offered again by the wait.
        break;
    case ZRPOS:
        if (_step == Step::Offering || _step == Step::Streaming || _step == Step::Acking ||
            _step == Step::Ending)
            sendFrom(header.position());
        break;
    case ZACK:
        if (_step == Step::Acking && header.position() == quint32(_position))
            sendFrom(header.position());
        break;
    case ZSKIP:
        if (_step != Step::Greeting && _step != Step::Closing) {
            ++_index;
            nextFile();
        }
        break;
    case ZFIN:
        if (_step == Step::Closing) {
            _host.write(QByteArrayLiteral("OO"));
            finish(State::Done);
        }
        break;
    case ZNAK:
        resend();
        break;
    case ZCHALLENGE:
        writeHex(Header{ZACK, header.d});
        break;
    case ZFERR:
        fail(QStringLiteral("the device could not write the file"));
        break;
    case ZABORT:
    case ZCAN:
        finish(State::Failed, QStringLiteral("cancelled by the device"));
        break;
    default:
        break;
    }
}

void ZmodemSender::takeAbilities(const Header &zrinit)
{
    const quint8 can = zrinit.zf0();
    _writer.setCrc32(can & CANFC32);
    _writer.setEscapeControls(can & ESCCTL);
    // A receiver with a buffer takes that much between ZACKs; one that cannot read while it writes its
    // disk takes a subpacket at a time.
    _window = quint32(zrinit.d[0]) | quint32(zrinit.d[1]) << 8;
    if (_window == 0 && !(can & CANOVIO))
        _window = SubpacketSize;
}

void ZmodemSender::nextFile()
{
    if (_index < _files.size()) {
        offerFile();
        return;
    }
    _step = Step::Closing;
    writeHex(Header::at(ZFIN, 0));
    _finSentAt = now();
    stopExpecting();
}

void ZmodemSender::offerFile()
{
    qint64 bytesLeft = 0;
    for (size_t i = _index; i < _files.size(); ++i)
        bytesLeft += _files[i].size;
    const QByteArray info = fileInfo(file(), qint64(_files.size() - _index), bytesLeft);
    _out.clear();
    _writer.appendHeader(_out, Header::flags(ZFILE, ZCBIN));
    _writer.appendSubpacket(_out, info.constData(), info.size(), ZCRCW);
    _host.write(_out);
    _host.progress(file().name, 0, file().size);
    _step = Step::Offering;
    expect();
}

void ZmodemSender::sendFrom(quint32 position)
{
    const TransferSource &source = file();
    _position = qMin(qint64(position), source.size);
    if (!source.device->seek(_position)) {
        fail(QStringLiteral("the file could not be read"));
        return;
    }
    _out.clear();
    _writer.appendHeader(_out, Header::at(ZDATA, quint32(_position)));
    _host.write(_out);
    _step = Step::Streaming;
    _sinceAck = 0;
    _queriedFrom = _position;
    _queuedAfterWrite = _host.queued();
    _drainedAt = now();
    stopExpecting();
    stream();
}

bool ZmodemSender::readPiece(qint64 n)
{
    _piece.resize(int(n));
    qint64 got = 0;
    while (got < n) {
        const qint64 r = file().device->read(_piece.data() + got, n - got);
        if (r <= 0)
            return false;
        got += r;
    }
    return true;
}

void ZmodemSender::stream()
{
    while (running() && _step == Step::Streaming && _host.queued() < QueueTarget) {
        const TransferSource &source = file();
        const qint64 n = qMin(SubpacketSize, source.size - _position);
        if (!readPiece(n)) {
            fail(QStringLiteral("the file could not be read"));
            return;
        }
        _position += n;
        _sinceAck += n;
        char end = ZCRCG;
        if (_position >= source.size) {
            end = ZCRCE;
        } else if (_window > 0 && _sinceAck >= _window) {
            end = ZCRCW;
        } else if (_position - _queriedFrom >= QueryEvery) {
            end = ZCRCQ;
            _queriedFrom = _position;
            if (!_queried)
                _queriedAt = now();
            _queried = true;
        }
        _out.clear();
        _writer.appendSubpacket(_out, _piece.constData(), n, end);
        if (end == ZCRCE)
            _writer.appendHeader(_out, Header::at(ZEOF, quint32(source.size)));
        _host.write(_out);
        _host.progress(source.name, _position, source.size);
        if (end == ZCRCE) {
            _step = Step::Ending;
            expect();
        } else if (end == ZCRCW) {
            _step = Step::Acking;
            expect();
        }
    }
    _queuedAfterWrite = _host.queued();
}

// The last request again, after a wait ran out or a ZNAK.
void ZmodemSender::resend()
{
    switch (_step) {
    case Step::Greeting:
        writeHex(Header::at(ZRQINIT, 0));
        break;
    case Step::Offering:
        offerFile();
        break;
    case Step::Acking:
        sendFrom(quint32(_position));
        break;
    case Step::Ending:
        _out.clear();
        _writer.appendHeader(_out, Header::at(ZEOF, quint32(file().size)));
        _host.write(_out);
        break;
    case Step::Closing:
        writeHex(Header::at(ZFIN, 0));
        break;
    case Step::Streaming:
        break;
    }
}

std::unique_ptr<TransferEngine> makeZmodemSender(TransferHost &host, std::vector<TransferSource> files,
                                                 const ZmodemTimeouts &timeouts)
{
    return std::make_unique<ZmodemSender>(host, std::move(files), timeouts);
}
