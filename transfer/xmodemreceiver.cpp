// transfer/xmodemreceiver.cpp — receives by XMODEM or YMODEM: asks for blocks, acknowledges each good one
// and asks again for a damaged one. YMODEM's block 0 names each file and gives its size, so its padding
// is cut; XMODEM carries no size, and its file keeps the padding of its last block.
#include "transfer/xmodem.h"
#include "transfer/xmodemframe.h"

#include <QIODevice>

#include <utility>

using namespace xmodem;

namespace
{

class XmodemReceiver : public TransferEngine
{
public:
    XmodemReceiver(TransferHost &host, XmodemVariant variant, XmodemTimeouts timeouts)
        : _host(host), _variant(variant), _timeouts(timeouts), _crc(variant != XmodemVariant::Checksum)
    {
    }

    void start(qint64 nowMs) override
    {
        _phaseMs = nowMs;
        request(nowMs);
    }

    void received(const char *data, qsizetype n, qint64 nowMs) override
    {
        if (_state != State::Running) {
            _leftover.append(data, int(n));
            return;
        }
        _buffer.append(data, int(n));
        _lastByteMs = nowMs;
        consume(nowMs);
    }

    void tick(qint64 nowMs) override
    {
        if (_state != State::Running)
            return;
        if (_host.queued() > 0) {
            _lastByteMs = qMax(_lastByteMs, nowMs); // the wait begins once our answer is out
            return;
        }
        if (_requesting) {
            if (nowMs - _phaseMs >= _timeouts.startMs)
                fail(QStringLiteral("the device stopped answering"));
            else if (nowMs - _lastRequestMs >= _timeouts.requestMs)
                request(nowMs);
            return;
        }
        const bool partial = !_buffer.isEmpty();
        if (nowMs - _lastByteMs < (partial ? _timeouts.charMs : _timeouts.blockMs))
            return;
        _buffer.clear();
        if (++_retries > _timeouts.retries) {
            fail(QStringLiteral("the device stopped answering"));
            return;
        }
        _host.write(QByteArray(1, NAK));
        _lastByteMs = nowMs;
    }

    void cancel() override
    {
        if (_state != State::Running)
            return;
        _host.write(abortBytes());
        _state = State::Cancelled;
        _message = QStringLiteral("cancelled");
    }

    State state() const override { return _state; }
    QString message() const override { return _message; }
    QByteArray takeLeftover() override { return std::exchange(_leftover, QByteArray()); }

private:
    bool ymodem() const { return _variant == XmodemVariant::Ymodem; }

    // The first request of a file (or of YMODEM's next block 0), repeated until a block comes.
    void request(qint64 nowMs)
    {
        _requesting = true;
        _lastRequestMs = nowMs;
        _host.write(QByteArray(1, _crc ? CRC_REQUEST : NAK));
    }

    void consume(qint64 nowMs)
    {
        while (_state == State::Running && !_buffer.isEmpty()) {
            const char lead = _buffer.at(0);
            if (lead == SOH || lead == STX) {
                const Parsed parsed = parseBlock(_buffer, _crc);
                if (parsed.kind == Parsed::Incomplete)
                    return;
                if (parsed.kind == Parsed::BadBlock) {
                    // The rest of the line is suspect too: it is dropped and the block asked for again.
                    _buffer.clear();
                    nak();
                    return;
                }
                _buffer.remove(0, int(parsed.used));
                takeBlock(parsed, nowMs);
            } else if (lead == EOT) {
                _buffer.remove(0, 1);
                endOfFile(nowMs);
            } else if (lead == CAN) {
                if (_buffer.size() < 2)
                    return;
                if (_buffer.at(1) == CAN) {
                    _state = State::Failed;
                    _message = QStringLiteral("cancelled by the device");
                    discard();
                    return;
                }
                _buffer.remove(0, 1);
            } else {
                _buffer.remove(0, 1); // noise between blocks
            }
        }
        if (_state != State::Running)
            _leftover = std::exchange(_buffer, QByteArray());
    }

    void takeBlock(const Parsed &parsed, qint64 nowMs)
    {
        const quint8 expected = quint8(_blockNumber + 1);
        if (ymodem() && _header) {
            if (parsed.number == 0)
                return takeHeader(parsed.data, nowMs);
        } else if (parsed.number == int(expected)) {
            return takeData(parsed.data);
        }
        // The block before again (our answer was lost), or YMODEM's block 0 again before block 1.
        if (parsed.number == int(quint8(_blockNumber)) ||
            (ymodem() && parsed.number == 0 && _blockNumber == 0)) {
            ack();
            if (parsed.number == 0 && ymodem())
                _host.write(QByteArray(1, CRC_REQUEST));
            return;
        }
        fail(QStringLiteral("the device sent block %1 where %2 was due").arg(parsed.number).arg(expected));
    }

    void takeHeader(const QByteArray &data, qint64 nowMs)
    {
        const int nameEnd = data.indexOf('\0');
        const QString name = QString::fromUtf8(data.constData(), qMax(0, nameEnd));
        if (name.isEmpty()) {
            ack();
            _state = State::Done;
            return;
        }
        // The size follows the name in decimal, then (unused here) the time and mode.
        const QByteArray info = data.mid(nameEnd + 1);
        qsizetype digits = 0;
        while (digits < info.size() && info.at(digits) >= '0' && info.at(digits) <= '9')
            ++digits;
        const qint64 size = digits > 0 ? info.left(int(digits)).toLongLong() : -1;
        if (!openFile(name, size))
            return;
        _header = false;
        _blockNumber = 0;
        ack();
        request(nowMs);
        _requesting = false; // block 1 answers it; a silent device now meets the block timeout
    }

    bool openFile(const QString &name, qint64 size)
    {
        _file = _host.createFile(name, size);
        if (!_file) {
            fail(_host.refusal());
            return false;
        }
        _name = name;
        _size = size;
        _written = 0;
        return true;
    }

    void takeData(const QByteArray &data)
    {
        if (!_file && !openFile(QString(), -1))
            return;
        _requesting = false;
        _retries = 0;
        ++_blockNumber;
        const qint64 keep = _size < 0 ? data.size() : qBound<qint64>(0, _size - _written, data.size());
        if (keep > 0 && _file->write(data.constData(), keep) != keep) {
            fail(QStringLiteral("the file could not be written"));
            return;
        }
        _written += keep;
        ack();
        _host.progress(_name, _written, _size);
    }

    void endOfFile(qint64 nowMs)
    {
        if (ymodem() && _header) {
            ack(); // an EOT again: the answer to the last one was lost
            return;
        }
        if (!_file && !openFile(QString(), -1))
            return;
        _file->close();
        _file.reset();
        ack();
        _host.fileDone(_name, _written);
        if (!ymodem()) {
            _state = State::Done;
            return;
        }
        _header = true;
        _blockNumber = 0;
        _phaseMs = nowMs;
        request(nowMs);
    }

    void ack() { _host.write(QByteArray(1, ACK)); }

    void nak()
    {
        if (++_retries > _timeouts.retries)
            fail(QStringLiteral("too many damaged blocks"));
        else
            _host.write(QByteArray(1, _requesting ? (_crc ? CRC_REQUEST : NAK) : NAK));
    }

    void fail(const QString &message)
    {
        _host.write(abortBytes());
        _state = State::Failed;
        _message = message;
        discard();
    }

    // A file cut short stays as far as it came, and is closed.
    void discard()
    {
        if (_file)
            _file->close();
        _file.reset();
    }

    TransferHost &_host;
    const XmodemVariant _variant;
    const XmodemTimeouts _timeouts;
    const bool _crc;
    State _state = State::Running;
    QString _message;
    QByteArray _buffer;
    QByteArray _leftover;
    bool _header = true; // YMODEM: block 0 is due
    bool _requesting = false;
    int _blockNumber = 0; // of the last block taken
    int _retries = 0;
    std::unique_ptr<QIODevice> _file;
    QString _name;
    qint64 _size = -1;
    qint64 _written = 0;
    qint64 _phaseMs = 0;
    qint64 _lastRequestMs = 0;
    qint64 _lastByteMs = 0;
};

} // namespace

std::unique_ptr<TransferEngine> makeXmodemReceiver(TransferHost &host, XmodemVariant variant,
                                                   XmodemTimeouts timeouts)
{
    return std::make_unique<XmodemReceiver>(host, variant, timeouts);
}
