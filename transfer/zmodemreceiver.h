// transfer/zmodemreceiver.h — ZMODEM's receiving side: invites the sender, takes each file it offers
// into a file the host creates, asks again from where its data went wrong, and answers the session's
// end.
#pragma once

#include "transfer/zmodemsession.h"

#include <QIODevice>

class ZmodemReceiver final : public ZmodemSession
{
public:
    ZmodemReceiver(TransferHost &host, const ZmodemTimeouts &timeouts);

    void start(qint64 nowMs) override;
    void tick(qint64 nowMs) override;

private:
    enum class Step {
        Inviting,  // ZRINIT sent, waiting for a file or the end
        Receiving, // a file is open: its data, from _position on
        Closing    // ZFIN answered, waiting for the sender's "OO"
    };

    void onFrame(zmodem::FrameReader::Event event) override;
    qsizetype onClosing(const char *data, qsizetype n) override;
    void onHeader(const zmodem::Header &header);
    void onData();
    void onFileInfo(const QByteArray &info);
    void onGarbled();
    void invite();
    void askFrom();
    void closeFile();

    Step _step = Step::Inviting;
    quint8 _dataOf = 0;   // the type of the header whose subpackets come
    bool _inStep = false; // data at _position is being taken (a ZDATA for it came)
    std::unique_ptr<QIODevice> _file;
    QByteArray _offered; // the name the sender gave the open file
    QString _name;       // and the name it is stored under
    qint64 _size = -1;
    qint64 _position = 0;
    int _closingOs = 0;
    qint64 _closingSince = 0;
};
