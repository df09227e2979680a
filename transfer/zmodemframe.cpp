// transfer/zmodemframe.cpp — encoding ZMODEM headers and data subpackets.
#include "transfer/zmodemframe.h"
#include "transfer/transfercrc.h"

namespace zmodem
{

namespace
{

// Builds ZMODEM headers and data subpackets by appending their bytes to a buffer the caller then
// sends. Hex headers stand alone, while FrameWriter passes the contents and checks of binary
// headers and subpackets through put(), which escapes what the line must not carry. Checks are
// taken over the unescaped bytes. The reader expects subpackets to use the check their header
// announced, so setCrc32() must not change between a binary header and its data.
constexpr char hexDigits[] = "0123456789abcdef";

void appendHex(QByteArray &out, quint8 c)
{
    out.append(hexDigits[c >> 4]);
    out.append(hexDigits[c & 15]);
}

// The bytes a ZMODEM line may not carry as they are: ZDLE, DLE, XON, XOFF, each also with the high bit.
bool alwaysEscaped(quint8 c)
{
    switch (c & 0x7F) {
    case 0x10:
    case 0x11:
    case 0x13:
    case 0x18:
        return true;
    default:
        return false;
    }
}

} // namespace

Header Header::at(quint8 type, quint32 position)
{
    // Low byte first: position 0x12345 becomes 45 23 01 00.
    return {type, {quint8(position), quint8(position >> 8), quint8(position >> 16), quint8(position >> 24)}};
}

Header Header::flags(quint8 type, quint8 zf0)
{
    return {type, {0, 0, 0, zf0}};
}

bool carriesData(quint8 type)
{
    // FrameReader reads a subpacket after these types only; after others it hunts for the next
    // header.
    return type == ZSINIT || type == ZFILE || type == ZDATA || type == ZCOMMAND;
}

QByteArray hexHeader(const Header &header)
{
    char raw[5] = {char(header.type), char(header.d[0]), char(header.d[1]), char(header.d[2]),
                   char(header.d[3])};
    const quint16 crc = crc16Update(0, raw, 5);
    QByteArray out;
    out.reserve(22);
    out.append(ZPAD).append(ZPAD).append(ZDLE).append(ZHEX);
    for (char c : raw)
        appendHex(out, quint8(c));
    appendHex(out, quint8(crc >> 8));
    appendHex(out, quint8(crc));
    out.append('\r').append(char(0x8A));
    if (header.type != ZACK && header.type != ZFIN)
        out.append(char(0x11));
    return out;
}

void FrameWriter::put(QByteArray &out, quint8 c)
{
    // The mask 0x60 finds 0x00-0x1F and, with the high bit, 0x80-0x9F.
    const bool escape = alwaysEscaped(c) || ((c & 0x7F) == '\r' && (_last & 0x7F) == '@') ||
                        (_escapeControls && (c & 0x60) == 0);
    if (escape) {
        out.append(ZDLE);
        // Flipping this bit takes a byte out of the control range: 0x18 goes out as ZDLE 0x58, and
        // the reader flips it back.
        c ^= 0x40;
    }
    out.append(char(c));
    _last = c;
}

void FrameWriter::putCheck(QByteArray &out, quint32 crc, int bytes)
{
    // CRC-16 goes high byte first, CRC-32 low byte first; the reader rebuilds each in that order.
    if (bytes == 2) {
        put(out, quint8(crc >> 8));
        put(out, quint8(crc));
    } else {
        for (int i = 0; i < 4; ++i)
            put(out, quint8(crc >> (8 * i)));
    }
}

void FrameWriter::appendHeader(QByteArray &out, const Header &header)
{
    char raw[5] = {char(header.type), char(header.d[0]), char(header.d[1]), char(header.d[2]),
                   char(header.d[3])};
    out.append(ZPAD).append(ZDLE).append(_crc32 ? ZBIN32 : ZBIN);
    _last = quint8(out.back());
    for (char c : raw)
        put(out, quint8(c));
    if (_crc32)
        putCheck(out, ::crc32(raw, 5), 4);
    else
        putCheck(out, crc16Update(0, raw, 5), 2);
}

void FrameWriter::appendSubpacket(QByteArray &out, const char *data, qsizetype n, char end)
{
    for (qsizetype i = 0; i < n; ++i)
        put(out, quint8(data[i]));
    out.append(ZDLE).append(end);
    _last = quint8(end);
    // The check also covers the end character, but not the ZDLE before it.
    if (_crc32)
        putCheck(out, ~crc32Update(crc32Update(0xFFFFFFFFu, data, n), &end, 1), 4);
    else
        putCheck(out, crc16Update(crc16Update(0, data, n), &end, 1), 2);
    // A receiver answers ZCRCW at once; XON lets it through a line whose flow control stopped.
    if (end == ZCRCW)
        out.append(char(0x11));
}

} // namespace zmodem
