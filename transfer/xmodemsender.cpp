// transfer/xmodemsender.cpp — sends by XMODEM or YMODEM: one block at a time, each sent again until the
// receiver acknowledges it; YMODEM opens each file with a block 0 holding its name and size and ends the
// batch with an empty one.
#include "transfer/xmodem.h"
#include "transfer/xmodemframe.h"

#include <QIODevice>

#include <utility>

using namespace xmodem;

namespace
{

class XmodemSender : public TransferEngine
{
public:
    XmodemSender(TransferHost &host, std::vector<TransferSource> files, XmodemVariant variant,
                 XmodemTimeouts timeouts)
        : _host(host), _files(std::move(files)), _variant(variant), _timeouts(timeouts)
    {
    }

    void start(qint64 nowMs) override
    {
        _phaseMs = _lastSendMs = nowMs;
        if (_files.empty() && _variant != XmodemVariant::Ymodem)
            fail(QStringLiteral("no file to send"));
    }

    void received(const char *data, qsizetype n, qint64 nowMs) override
    {
        for (qsizetype i = 0; i < n; ++i) {
            if (_state != State::Running) {
                _leftover.append(data + i, int(n - i));
                return;
            }
            answer(data[i], nowMs);
        }
    }

    void tick(qint64 nowMs) override
    {
        if (_state != State::Running)
            return;
        if (_host.queued() > 0) {
            _lastSendMs = nowMs; // the wait for an answer begins once the block is out
            return;
        }
        if (_cancelling) {
            if (nowMs - _lastSendMs >= _timeouts.charMs)
                cancelled();
            return;
        }
        if (_phase == Phase::WaitStart) {
            if (nowMs - _phaseMs >= _timeouts.startMs)
                fail(QStringLiteral("the device stopped answering"));
            return;
        }
        if (nowMs - _lastSendMs < _timeouts.blockMs)
            return;
        if (++_retries > _timeouts.retries) {
            fail(QStringLiteral("the device stopped answering"));
            return;
        }
        resend(nowMs);
    }

    // A receiver drops what follows a block until it has answered the block, so while a block awaits its
    // answer the abort goes out again after it.
    void cancel() override
    {
        if (_state != State::Running)
            return;
        if (!_cancelling)
            _host.write(abortBytes());
        _cancelling = !_cancelling && _phase != Phase::WaitStart && _phase != Phase::WaitDataStart &&
                      _phase != Phase::WaitNextStart;
        if (!_cancelling)
            cancelled();
    }

    State state() const override { return _state; }
    QString message() const override { return _message; }
    QByteArray takeLeftover() override { return std::exchange(_leftover, QByteArray()); }

private:
    enum class Phase {
        WaitStart,     // for the receiver's first request
        WaitHeaderAck, // YMODEM: for the answer to a file's block 0
        WaitDataStart, // YMODEM: for the request that follows it
        WaitBlockAck,
        WaitEotAck,
        WaitNextStart, // YMODEM: for the request for the next file's block 0
    };

    bool ymodem() const { return _variant == XmodemVariant::Ymodem; }
    bool hasFile() const { return _index < _files.size(); }
    TransferSource &file() { return _files[_index]; }

    void answer(char c, qint64 nowMs)
    {
        if (c == CAN) {
            if (++_cans >= 2)
                fail(QStringLiteral("cancelled by the device"), false);
            return;
        }
        _cans = 0;
        const bool request = c == CRC_REQUEST || c == NAK;
        if (_cancelling) {
            if (request || c == ACK) {
                _host.write(abortBytes());
                cancelled();
            }
            return;
        }
        switch (_phase) {
        case Phase::WaitStart:
            if (!request)
                return;
            _crc = c == CRC_REQUEST;
            if (ymodem()) {
                sendHeader(nowMs);
            } else {
                _done = 0;
                sendNextBlock(nowMs);
            }
            return;
        case Phase::WaitHeaderAck:
            if (c == ACK && !hasFile())
                _state = State::Done;
            else if (c == ACK)
                setPhase(Phase::WaitDataStart, nowMs);
            else if (request)
                resend(nowMs);
            return;
        case Phase::WaitDataStart:
            if (request) {
                _done = 0;
                sendNextBlock(nowMs);
            }
            return;
        case Phase::WaitBlockAck:
            if (c == ACK) {
                _retries = 0;
                _done += _blockBytes;
                _host.progress(file().name, _done, file().size);
                sendNextBlock(nowMs);
            } else if (c == NAK || (c == CRC_REQUEST && _blockNumber == 1)) {
                resend(nowMs);
            }
            return;
        case Phase::WaitEotAck:
            if (c == ACK)
                fileSent(nowMs);
            else if (c == NAK)
                resend(nowMs);
            return;
        case Phase::WaitNextStart:
            if (request)
                sendHeader(nowMs);
            return;
        }
    }

    // Block 0: the file's name and size, or nothing at all after the last file.
    void sendHeader(qint64 nowMs)
    {
        QByteArray info;
        if (hasFile()) {
            info = file().name.toUtf8();
            info.append('\0');
            info.append(QByteArray::number(file().size));
        }
        const int size = info.size() < SHORT_BLOCK ? SHORT_BLOCK : LONG_BLOCK;
        _last = block(0, info, size, _crc, '\0');
        _blockNumber = 0;
        _retries = 0;
        write(nowMs);
        setPhase(Phase::WaitHeaderAck, nowMs);
    }

    // The block after the acknowledged ones (_done bytes), or EOT after the last.
    void sendNextBlock(qint64 nowMs)
    {
        const qint64 left = file().size - _done;
        if (left <= 0) {
            _last = QByteArray(1, EOT);
            _retries = 0;
            write(nowMs);
            setPhase(Phase::WaitEotAck, nowMs);
            return;
        }
        const bool longBlocks = _crc && _variant != XmodemVariant::Checksum && _variant != XmodemVariant::Crc;
        const int size = longBlocks && left > SHORT_BLOCK ? LONG_BLOCK : SHORT_BLOCK;
        const QByteArray data = file().device->read(size);
        if (data.isEmpty() || (data.size() < size && data.size() < left)) {
            fail(QStringLiteral("the file could not be read"));
            return;
        }
        _blockBytes = data.size();
        _last = block(++_blockNumber, data, size, _crc);
        write(nowMs);
        setPhase(Phase::WaitBlockAck, nowMs);
    }

    void fileSent(qint64 nowMs)
    {
        _host.fileDone(file().name, file().size);
        ++_index;
        _blockNumber = 0;
        if (!ymodem())
            _state = State::Done;
        else
            setPhase(Phase::WaitNextStart, nowMs);
    }

    void setPhase(Phase phase, qint64 nowMs)
    {
        _phase = phase;
        _phaseMs = nowMs;
    }

    void write(qint64 nowMs)
    {
        _host.write(_last);
        _lastSendMs = nowMs;
    }

    void resend(qint64 nowMs)
    {
        if (_phase == Phase::WaitStart || _phase == Phase::WaitDataStart || _phase == Phase::WaitNextStart) {
            _lastSendMs = nowMs; // nothing sent to repeat: the receiver's request is awaited
            return;
        }
        write(nowMs);
    }

    void cancelled()
    {
        _state = State::Cancelled;
        _message = QStringLiteral("cancelled");
    }

    void fail(const QString &message, bool abort = true)
    {
        if (abort)
            _host.write(abortBytes());
        _state = State::Failed;
        _message = message;
    }

    TransferHost &_host;
    std::vector<TransferSource> _files;
    const XmodemVariant _variant;
    const XmodemTimeouts _timeouts;
    std::size_t _index = 0;
    Phase _phase = Phase::WaitStart;
    State _state = State::Running;
    QString _message;
    QByteArray _leftover;
    QByteArray _last; // what was sent last, to send again
    bool _crc = true;
    int _blockNumber = 0;
    qsizetype _blockBytes = 0; // of the file in the block awaiting its answer
    qint64 _done = 0;          // bytes of the file acknowledged
    int _retries = 0;
    int _cans = 0;
    bool _cancelling = false; // the abort went out while a block awaited its answer
    qint64 _phaseMs = 0;
    qint64 _lastSendMs = 0;
};

} // namespace

std::unique_ptr<TransferEngine> makeXmodemSender(TransferHost &host, std::vector<TransferSource> files,
                                                 XmodemVariant variant, XmodemTimeouts timeouts)
{
    return std::make_unique<XmodemSender>(host, std::move(files), variant, timeouts);
}
