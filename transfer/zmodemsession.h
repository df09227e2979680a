// transfer/zmodemsession.h — what ZMODEM's sender and receiver share: reading frames from the device
// and handing them on, the wait for an answer and its retries, the abort both ways, and the end.
#pragma once

#include "transfer/transferengine.h"
#include "transfer/zmodem.h"
#include "transfer/zmodemreader.h"

class ZmodemSession : public TransferEngine
{
public:
    ZmodemSession(TransferHost &host, const ZmodemTimeouts &timeouts);

    void received(const char *data, qsizetype n, qint64 nowMs) override;
    void cancel() override;
    State state() const override { return _state; }
    QString message() const override { return _message; }
    QByteArray takeLeftover() override;

protected:
    // A header, a subpacket or a bad one (the reader's Header, Data, BadHeader, BadData).
    virtual void onFrame(zmodem::FrameReader::Event event) = 0;
    // While closing, the bytes the device sends go to onClosing() instead of to the frame reader, until
    // the session ends; it returns how many it used.
    void setClosing(bool on) { _closing = on; }
    virtual qsizetype onClosing(const char *data, qsizetype n);

    void writeHex(const zmodem::Header &header) { _host.write(zmodem::hexHeader(header)); }

    // The wait for an answer: armed from now; heard() when the other side shows it is alive;
    // timedOut() is true once a wait has run out, and the caller asks again. After the last try it ends
    // the session instead, the device having stopped answering.
    void expect();
    void stopExpecting() { _expecting = false; }
    void heard() { _misses = 0; }
    bool timedOut();

    // Writes the abort the other side obeys, eight CANs, and backspaces that erase them where a shell
    // shows them.
    void writeAbort();
    void fail(const QString &message);
    void finish(State state, const QString &message = QString());
    bool running() const { return _state == State::Running; }
    qint64 now() const { return _now; }
    void setNow(qint64 nowMs) { _now = nowMs; }

    TransferHost &_host;
    const ZmodemTimeouts _timeouts;
    zmodem::FrameReader _reader;
    zmodem::FrameWriter _writer;

private:
    State _state = State::Running;
    QString _message;
    QByteArray _leftover;
    qint64 _now = 0;
    bool _expecting = false;
    qint64 _since = 0;
    int _misses = 0;
    bool _closing = false;
};
