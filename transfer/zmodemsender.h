// transfer/zmodemsender.h — ZMODEM's sending side: offers each file of the batch by name and size,
// streams its data from where the receiver asks, and ends the session when the last one is in.
#pragma once

#include "transfer/zmodemsession.h"

class ZmodemSender final : public ZmodemSession
{
public:
    ZmodemSender(TransferHost &host, std::vector<TransferSource> files, const ZmodemTimeouts &timeouts);

    void start(qint64 nowMs) override;
    void tick(qint64 nowMs) override;

private:
    enum class Step {
        Greeting,  // ZRQINIT sent, waiting for the receiver's ZRINIT
        Offering,  // ZFILE sent, waiting for ZRPOS (or ZSKIP)
        Streaming, // writing data subpackets as the queue drains
        Acking,    // a window ended with ZCRCW, waiting for its ZACK
        Ending,    // ZEOF sent, waiting for ZRINIT
        Closing    // ZFIN sent, waiting for ZFIN
    };

    void onFrame(zmodem::FrameReader::Event event) override;
    void onHeader(const zmodem::Header &header);
    void takeAbilities(const zmodem::Header &zrinit);
    void nextFile();
    void offerFile();
    void sendFrom(quint32 position);
    void stream();
    void endFile();
    void resend();
    bool readPiece(qint64 n);
    const TransferSource &file() const { return _files[_index]; }

    std::vector<TransferSource> _files;
    size_t _index = 0;
    Step _step = Step::Greeting;
    quint32 _window = 0; // bytes between ZCRCWs; 0 streams the whole file
    qint64 _position = 0;
    qint64 _sinceAck = 0;
    QByteArray _piece;
    QByteArray _out;
    qint64 _queuedAfterWrite = 0;
    qint64 _drainedAt = 0;
    qint64 _queriedFrom = 0; // where the last ZCRCQ went out
    bool _queried = false;   // and no header came since the first unanswered one
    qint64 _queriedAt = 0;
    qint64 _finSentAt = 0;
};
