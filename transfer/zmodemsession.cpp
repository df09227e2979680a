// transfer/zmodemsession.cpp — the shared part of ZMODEM's engines.
#include "transfer/zmodemsession.h"

using zmodem::FrameReader;

// Runs received bytes through the frame reader and hands each frame to the derived engine until
// finish() ends the session; later bytes collect for takeLeftover(). Waits are measured against
// _now, which received() and setNow() update, so it must be current before expect() or timedOut().
ZmodemSession::ZmodemSession(TransferHost &host, const ZmodemTimeouts &timeouts)
    : _host(host), _timeouts(timeouts)
{
}

void ZmodemSession::received(const char *data, qsizetype n, qint64 nowMs)
{
    _now = nowMs;
    const char *p = data;
    const char *end = data + n;
    while (running() && p < end) {
        // Checked on every pass, since handling a frame can switch modes mid-chunk. onClosing()
        // must use a byte or end the session, or this loops forever.
        if (_closing) {
            p += onClosing(p, end - p);
            continue;
        }
        const FrameReader::Event event = _reader.next(p, end);
        if (event == FrameReader::Event::None)
            break;
        if (event == FrameReader::Event::Aborted)
            finish(State::Failed, QStringLiteral("cancelled by the device"));
        else
            onFrame(event);
    }
    if (!running()) {
        _reader.skipLineEnd(p, end);
        _leftover.append(p, int(end - p));
    }
}

qsizetype ZmodemSession::onClosing(const char *, qsizetype n)
{
    return n;
}

void ZmodemSession::cancel()
{
    if (!running())
        return;
    writeAbort();
    finish(State::Cancelled, QStringLiteral("cancelled"));
}

QByteArray ZmodemSession::takeLeftover()
{
    QByteArray out;
    out.swap(_leftover);
    return out;
}

void ZmodemSession::expect()
{
    // _misses is kept, so a retry that arms the wait again still counts towards the limit.
    _expecting = true;
    _since = _now;
}

bool ZmodemSession::timedOut()
{
    if (!_expecting || !running() || _now - _since < _timeouts.replyMs)
        return false;
    // With three tries, the first two expired waits return true and the third fails the session.
    if (++_misses >= _timeouts.tries) {
        fail(QStringLiteral("the device stopped answering"));
        return false;
    }
    _since = _now;
    return true;
}

void ZmodemSession::writeAbort()
{
    _host.write(QByteArray(8, zmodem::ZDLE) + QByteArray(10, '\b'));
}

void ZmodemSession::fail(const QString &message)
{
    writeAbort();
    finish(State::Failed, message);
}

void ZmodemSession::finish(State state, const QString &message)
{
    _state = state;
    _message = message;
    _expecting = false;
}
