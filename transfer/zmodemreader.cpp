// transfer/zmodemreader.cpp — the frame reader: a state per byte, so a frame may be split anywhere.
#include "transfer/zmodemreader.h"
#include "transfer/transfercrc.h"
#include "transmit/hexdigit.h"

namespace zmodem
{

namespace
{

// Turns a stream of bytes into headers, checked data subpackets and error or abort events. next()
// feeds each byte to the step for the current mode and returns at the first event, so a caller
// calls it again with the same p until it gives None. A good header decides by its type whether
// data or a hunt for another header follows, and by its form which CRC the data carries. Both
// kinds of binary content pass through decode(), and a failed check or escape sends the reader
// back to hunting.
bool isFlowControl(quint8 c)
{
    return (c & 0x7F) == 0x11 || (c & 0x7F) == 0x13;
}

bool isLineEnd(quint8 c)
{
    // The high bit is masked because hexHeader() sends its line feed as 0x8A.
    return (c & 0x7F) == '\r' || (c & 0x7F) == '\n' || c == 0x11;
}

bool isSubpacketEnd(quint8 c)
{
    return c == ZCRCE || c == ZCRCG || c == ZCRCQ || c == ZCRCW;
}

} // namespace

void FrameReader::hunt()
{
    // Forgets a half-read escape and empties data(), so a subpacket must be used before this is
    // called. The count of CANs stays, since a run may go on across the jump.
    _mode = Mode::Hunt;
    _escaped = false;
    _data.clear();
    _clearOnNext = false;
}

void FrameReader::skipLineEnd(const char *&p, const char *end)
{
    // Leaves the mode as it is, so line-end bytes that arrive in a later chunk are still skipped
    // by next().
    while (_mode == Mode::LineEnd && p < end && isLineEnd(quint8(*p)))
        ++p;
}

// A byte of a binary part: its value, or that it needs the next byte, is badly escaped, or ends a
// subpacket (the end character is then in _end).
int FrameReader::decode(quint8 c)
{
    if (!_escaped) {
        if (c == quint8(ZDLE)) {
            _escaped = true;
            return Partial;
        }
        // FrameWriter escapes XON and XOFF, so a bare one was put in by the line's flow control
        // and is dropped without changing the data.
        return isFlowControl(c) ? int(Partial) : int(c);
    }
    if (c == quint8(ZDLE))
        return Partial; // still escaped: a run of CANs is counted in next()
    _escaped = false;
    if (isSubpacketEnd(c)) {
        _end = char(c);
        return FrameEnd;
    }
    if (c == 'l')
        return 0x7F;
    if (c == 'm')
        return 0xFF;
    // Undoes the writer's flip: 0x58 gives 0x18, and 0xD1 gives 0x91.
    if ((c & 0x60) == 0x40)
        return c ^ 0x40;
    return Bad;
}

FrameReader::Event FrameReader::next(const char *&p, const char *end)
{
    while (p < end) {
        const quint8 c = quint8(*p++);
        if (c == quint8(ZDLE)) {
            // A ZDLE inside data travels as ZDLE 0x58, so a sound frame has no such run. The count
            // outlives the call, so three at the end of one chunk and two at the start of the next
            // still abort.
            if (++_cans >= 5) {
                _cans = 0;
                hunt();
                return Event::Aborted;
            }
        } else {
            _cans = 0;
        }
        Event event = Event::None;
        switch (_mode) {
        case Mode::LineEnd:
            if (isLineEnd(c))
                break;
            _mode = _afterLineEnd;
            --p; // the byte belongs to what follows
            // A ZDLE was already counted above and is about to be read again; without the reset it
            // would count twice.
            _cans = 0;
            break;
        case Mode::Hunt:
            if (c == quint8(ZPAD))
                _mode = Mode::Pad;
            break;
        case Mode::Pad:
            // Further '*' keep this mode, so one or two before the ZDLE both lead to a header.
            if (c == quint8(ZDLE))
                _mode = Mode::PadDle;
            else if (c != quint8(ZPAD))
                _mode = Mode::Hunt;
            break;
        case Mode::PadDle:
            _got = 0;
            _escaped = false;
            if (c == quint8(ZHEX)) {
                _mode = Mode::HexHeader;
            } else if (c == quint8(ZBIN) || c == quint8(ZBIN32)) {
                _headerCrc32 = c == quint8(ZBIN32);
                _mode = Mode::BinHeader;
            } else if (c != quint8(ZDLE)) {
                // A '*' here may open a new header, while another ZDLE stays in this mode as part
                // of a possible run of CANs.
                _mode = c == quint8(ZPAD) ? Mode::Pad : Mode::Hunt;
            }
            break;
        case Mode::HexHeader:
            event = hexDigit(c);
            break;
        case Mode::BinHeader:
            event = binByte(c);
            break;
        case Mode::Data:
            event = dataByte(c);
            break;
        case Mode::DataCheck:
            event = dataCheckByte(c);
            break;
        }
        if (event != Event::None)
            return event;
    }
    return Event::None;
}

FrameReader::Event FrameReader::headerRead(const quint8 *raw, bool valid)
{
    // _header changes only when the check holds; after a bad one header() still gives the last
    // good header.
    if (!valid) {
        hunt();
        return Event::BadHeader;
    }
    _header.type = raw[0];
    for (int i = 0; i < 4; ++i)
        _header.d[size_t(i)] = raw[i + 1];
    return Event::Header;
}

FrameReader::Event FrameReader::hexDigit(quint8 c)
{
    const int value = hexDigitValue(c);
    if (value < 0) {
        hunt();
        return Event::BadHeader;
    }
    // Two digits to a byte: type, four bytes, CRC high and low.
    if (_got % 2 == 0)
        _raw[_got / 2] = quint8(value << 4);
    else
        _raw[_got / 2] |= quint8(value);
    // Fourteen digits make the seven bytes; the first digit of each pair overwrites what an
    // earlier header left in _raw.
    if (++_got < 14)
        return Event::None;
    const quint16 crc = crc16Update(0, reinterpret_cast<const char *>(_raw), 5);
    const bool valid = crc == (quint16(_raw[5]) << 8 | _raw[6]);
    const Event event = headerRead(_raw, valid);
    if (event == Event::Header) {
        _mode = Mode::LineEnd;
        _afterLineEnd = carriesData(_header.type) ? Mode::Data : Mode::Hunt;
        // Subpackets after a hex header are checked with CRC-16.
        _dataCrc32 = false;
        _data.clear();
        _clearOnNext = false;
    }
    return event;
}

FrameReader::Event FrameReader::binByte(quint8 c)
{
    const int value = decode(c);
    if (value == Partial)
        return Event::None;
    // Covers a subpacket end as well as a bad escape, since neither may occur inside a header.
    if (value < 0)
        return headerRead(_raw, false);
    _raw[_got++] = quint8(value);
    const int size = _headerCrc32 ? 9 : 7;
    if (_got < size)
        return Event::None;
    const char *raw = reinterpret_cast<const char *>(_raw);
    bool valid;
    if (_headerCrc32) {
        const quint32 crc = crc32(raw, 5);
        valid = crc == (_raw[5] | quint32(_raw[6]) << 8 | quint32(_raw[7]) << 16 | quint32(_raw[8]) << 24);
    } else {
        // Running the CRC on over its own two bytes, high byte first, leaves 0 when the header is
        // whole.
        valid = crc16Update(0, raw, 7) == 0;
    }
    const Event event = headerRead(_raw, valid);
    if (event == Event::Header) {
        _mode = carriesData(_header.type) ? Mode::Data : Mode::Hunt;
        _dataCrc32 = _headerCrc32;
        _data.clear();
        _clearOnNext = false;
    }
    return event;
}

FrameReader::Event FrameReader::dataByte(quint8 c)
{
    if (_clearOnNext) {
        _data.clear();
        _clearOnNext = false;
    }
    const int value = decode(c);
    if (value == Partial)
        return Event::None;
    if (value == FrameEnd) {
        _mode = Mode::DataCheck;
        // _raw and _got, used for the header until now, collect the check bytes next.
        _got = 0;
        return Event::None;
    }
    // Tested before the append, so 8192 bytes are accepted and one more makes the subpacket bad.
    if (value == Bad || _data.size() >= MaxSubpacket) {
        hunt();
        return Event::BadData;
    }
    _data.append(char(value));
    return Event::None;
}

FrameReader::Event FrameReader::dataCheckByte(quint8 c)
{
    const int value = decode(c);
    if (value == Partial)
        return Event::None;
    if (value < 0) {
        hunt();
        return Event::BadData;
    }
    _raw[_got++] = quint8(value);
    if (_got < (_dataCrc32 ? 4 : 2))
        return Event::None;
    bool valid;
    if (_dataCrc32) {
        // Takes in _end after the data, as appendSubpacket() does, so a changed end character
        // fails the check.
        const quint32 crc = ~crc32Update(crc32Update(0xFFFFFFFFu, _data.constData(), _data.size()), &_end, 1);
        valid = crc == (_raw[0] | quint32(_raw[1]) << 8 | quint32(_raw[2]) << 16 | quint32(_raw[3]) << 24);
    } else {
        quint16 crc = crc16Update(crc16Update(0, _data.constData(), _data.size()), &_end, 1);
        valid = crc == (quint16(_raw[0]) << 8 | _raw[1]);
    }
    if (!valid) {
        hunt();
        return Event::BadData;
    }
    // Another subpacket follows ZCRCG and ZCRCQ; the caller reads this one's data before it is cleared.
    _mode = (_end == ZCRCG || _end == ZCRCQ) ? Mode::Data : Mode::Hunt;
    // Hunting leaves _data alone, so a frame's last subpacket stays readable until the next good
    // header or a call to hunt().
    _clearOnNext = true;
    return Event::Data;
}

} // namespace zmodem
