// transfer/zmodemreader.h — reads ZMODEM frames from the bytes the other side sent, in chunks of any
// size: headers, the data subpackets that follow them, and the run of CANs that aborts the session.
#pragma once

#include "transfer/zmodemframe.h"

#include <QByteArray>

namespace zmodem
{

class FrameReader
{
public:
    enum class Event {
        None,      // the chunk is used up
        Header,    // header() holds it; data subpackets follow when carriesData(type)
        Data,      // a subpacket whose check holds: data() and its end()
        BadHeader, // a header whose check failed
        BadData,   // a subpacket whose check failed, too long or wrongly escaped: the reader hunts again
        Aborted    // five CANs in a row: the other side ended the session
    };

    // Reads from p up to end until an event; p is left after the bytes it used.
    Event next(const char *&p, const char *end);
    // Looks for the next header, skipping what data there is until then.
    void hunt();
    // Skips what is left of a hex header's line end (CR, LF, XON), so bytes after a session's last header
    // start clean.
    void skipLineEnd(const char *&p, const char *end);

    const Header &header() const { return _header; }
    const QByteArray &data() const { return _data; }
    char end() const { return _end; }

private:
    enum class Mode { Hunt, Pad, PadDle, HexHeader, BinHeader, LineEnd, Data, DataCheck };
    enum Decoded { Partial = -1, Bad = -2, FrameEnd = -3 };

    int decode(quint8 c);
    Event headerRead(const quint8 *raw, bool valid);
    Event hexDigit(quint8 c);
    Event binByte(quint8 c);
    Event dataByte(quint8 c);
    Event dataCheckByte(quint8 c);

    Mode _mode = Mode::Hunt;
    Mode _afterLineEnd = Mode::Hunt;
    bool _escaped = false;
    int _cans = 0;
    bool _headerCrc32 = false;
    bool _dataCrc32 = false;
    quint8 _raw[9] = {};
    int _got = 0;
    Header _header;
    QByteArray _data;
    char _end = 0;
    bool _clearOnNext = false; // the last subpacket's data stays readable until the next one begins
};

} // namespace zmodem
