// transfer/zmodemreceiver.cpp — the receiving side of a ZMODEM session.
#include "transfer/zmodemreceiver.h"

#include <QFileDevice>

using namespace zmodem;

namespace
{

// What this receiver can do: full duplex, receiving while it writes, CRC-32. Its buffer size is 0: the
// sender streams whole files.
constexpr quint8 Abilities = CANFDX | CANOVIO | CANFC32;

} // namespace

ZmodemReceiver::ZmodemReceiver(TransferHost &host, const ZmodemTimeouts &timeouts)
    : ZmodemSession(host, timeouts)
{
}

void ZmodemReceiver::start(qint64 nowMs)
{
    setNow(nowMs);
    invite();
}

void ZmodemReceiver::tick(qint64 nowMs)
{
    setNow(nowMs);
    if (!running())
        return;
    if (_step == Step::Closing) {
        if (nowMs - _closingSince >= _timeouts.closeMs)
            finish(State::Done);
        return;
    }
    if (!timedOut())
        return;
    if (_step == Step::Inviting)
        writeHex(Header::flags(ZRINIT, Abilities));
    else
        askFrom();
}

void ZmodemReceiver::invite()
{
    _step = Step::Inviting;
    writeHex(Header::flags(ZRINIT, Abilities));
    expect();
}

// Asks the sender to go on from the last byte that arrived whole, and skips what comes until it does.
void ZmodemReceiver::askFrom()
{
    _inStep = false;
    _reader.hunt();
    writeHex(Header::at(ZRPOS, quint32(_position)));
    expect();
}

void ZmodemReceiver::onFrame(FrameReader::Event event)
{
    switch (event) {
    case FrameReader::Event::Header:
        onHeader(_reader.header());
        break;
    case FrameReader::Event::Data:
        onData();
        break;
    default:
        onGarbled();
        break;
    }
}

void ZmodemReceiver::onGarbled()
{
    if (_step == Step::Receiving)
        askFrom();
    else if (_step == Step::Inviting)
        writeHex(Header::at(ZNAK, 0));
}

void ZmodemReceiver::onHeader(const Header &header)
{
    _dataOf = header.type;
    switch (header.type) {
    case ZRQINIT:
        if (_step == Step::Inviting)
            writeHex(Header::flags(ZRINIT, Abilities));
        break;
    case ZDATA:
        if (!_file) {
            _reader.hunt();
            writeHex(Header::flags(ZRINIT, Abilities));
        } else if (header.position() != quint32(_position)) {
            askFrom();
        } else {
            heard();
            _inStep = true;
            expect();
        }
        break;
    case ZEOF:
        if (!_file) {
            writeHex(Header::flags(ZRINIT, Abilities)); // our answer to it was lost
        } else if (header.position() == quint32(_position)) {
            heard();
            closeFile();
            invite();
        } else {
            askFrom();
        }
        break;
    case ZFIN:
        writeHex(Header::at(ZFIN, 0));
        if (_file) {
            _file.reset();
            finish(State::Failed, QStringLiteral("the sender ended before the file was whole"));
            return;
        }
        _step = Step::Closing;
        _closingSince = now();
        stopExpecting();
        setClosing(true);
        break;
    case ZABORT:
    case ZCAN:
        finish(State::Failed, QStringLiteral("cancelled by the device"));
        break;
    case ZFREECNT:
        writeHex(Header::at(ZACK, 0)); // free space unknown
        break;
    case ZCOMMAND:
        // Never runs a command the device sends: answers it as done, with a failure code.
        _reader.hunt();
        writeHex(Header::at(ZCOMPL, 1));
        break;
    default:
        break;
    }
}

void ZmodemReceiver::onData()
{
    const QByteArray &data = _reader.data();
    const char end = _reader.end();
    switch (_dataOf) {
    case ZFILE:
        onFileInfo(data);
        break;
    case ZSINIT:
        writeHex(Header::at(ZACK, 0));
        break;
    case ZDATA:
        if (!_inStep)
            return;
        if (_file->write(data) != data.size()) {
            fail(QStringLiteral("the file could not be written: %1").arg(_file->errorString()));
            return;
        }
        _position += data.size();
        heard();
        expect();
        _host.progress(_name, _position, _size);
        if (end == ZCRCQ || end == ZCRCW)
            writeHex(Header::at(ZACK, quint32(_position)));
        break;
    default:
        break;
    }
}

void ZmodemReceiver::onFileInfo(const QByteArray &info)
{
    heard();
    const int nul = info.indexOf('\0');
    const QByteArray offered = info.left(nul);
    if (_file && offered == _offered) {
        askFrom(); // the sender offers it again: our ZRPOS was lost
        return;
    }
    const QList<QByteArray> fields = nul < 0 ? QList<QByteArray>() : info.mid(nul + 1).split(' ');
    bool known = false;
    const qint64 size = fields.value(0).trimmed().toLongLong(&known);
    _size = known ? size : -1;
    _file = _host.createFile(QString::fromUtf8(offered), _size);
    if (!_file) {
        fail(_host.refusal());
        return;
    }
    const auto *stored = dynamic_cast<const QFileDevice *>(_file.get());
    _name = stored && !stored->fileName().isEmpty() ? stored->fileName() : QString::fromUtf8(offered);
    _offered = offered;
    _position = 0;
    _step = Step::Receiving;
    _host.progress(_name, 0, _size);
    askFrom();
}

void ZmodemReceiver::closeFile()
{
    _file->close();
    _file.reset();
    _host.fileDone(_name, _position);
}

qsizetype ZmodemReceiver::onClosing(const char *data, qsizetype n)
{
    qsizetype used = 0;
    // The rest of the sender's ZFIN line, then its "OO".
    while (used < n && _closingOs == 0 && QByteArrayLiteral("\r\n\x8d\x8a\x11").contains(data[used]))
        ++used;
    while (used < n && _closingOs < 2 && data[used] == 'O') {
        ++_closingOs;
        ++used;
    }
    // A header: the sender's ZFIN again, our answer lost. The frame reader takes it, and it is answered.
    if (used < n && _closingOs == 0 && data[used] == ZPAD) {
        setClosing(false);
        return used;
    }
    if (_closingOs == 2 || used < n)
        finish(State::Done);
    return used;
}

std::unique_ptr<TransferEngine> makeZmodemReceiver(TransferHost &host, const ZmodemTimeouts &timeouts)
{
    return std::make_unique<ZmodemReceiver>(host, timeouts);
}
