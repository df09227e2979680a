// transfer/zmodemframe.h — ZMODEM's frames as bytes on the line: the headers (hex, binary with CRC-16,
// binary with CRC-32), the data subpackets that follow some of them, and the escaping with ZDLE that
// keeps flow control and the escape itself out of the binary parts.
#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <array>

namespace zmodem
{

constexpr char ZPAD = '*';
constexpr char ZDLE = 0x18; // also CAN: five in a row abort a session
constexpr char ZBIN = 'A';
constexpr char ZHEX = 'B';
constexpr char ZBIN32 = 'C';

// Frame types, as the header's first byte.
enum FrameType : quint8 {
    ZRQINIT,
    ZRINIT,
    ZSINIT,
    ZACK,
    ZFILE,
    ZSKIP,
    ZNAK,
    ZABORT,
    ZFIN,
    ZRPOS,
    ZDATA,
    ZEOF,
    ZFERR,
    ZCRC,
    ZCHALLENGE,
    ZCOMPL,
    ZCAN,
    ZFREECNT,
    ZCOMMAND,
    ZSTDERR
};

// How a data subpacket ends (after a ZDLE): ZCRCE ends the frame, ZCRCG goes on, ZCRCQ goes on and asks
// for a ZACK, ZCRCW ends the frame and asks for a ZACK.
constexpr char ZCRCE = 'h';
constexpr char ZCRCG = 'i';
constexpr char ZCRCQ = 'j';
constexpr char ZCRCW = 'k';

// A receiver's abilities, ZRINIT's ZF0.
constexpr quint8 CANFDX = 0x01;  // full duplex
constexpr quint8 CANOVIO = 0x02; // receives while it writes to its disk
constexpr quint8 CANFC32 = 0x20; // takes CRC-32 frames
constexpr quint8 ESCCTL = 0x40;  // wants every control character escaped

constexpr quint8 ZCBIN = 1; // ZFILE's ZF0: a binary file, no conversion

// The longest data subpacket a reader takes; senders use up to 1024 (lrzsz up to 8192).
constexpr int MaxSubpacket = 8192;

// A header's type and its four bytes, which hold either a file position (low byte first) or the flags
// ZF3..ZF0 (ZF0 last).
struct Header {
    quint8 type = 0;
    std::array<quint8, 4> d{};

    quint32 position() const { return d[0] | quint32(d[1]) << 8 | quint32(d[2]) << 16 | quint32(d[3]) << 24; }
    quint8 zf0() const { return d[3]; }
    static Header at(quint8 type, quint32 position);
    static Header flags(quint8 type, quint8 zf0);
    bool operator==(const Header &other) const { return type == other.type && d == other.d; }
};

// Whether data subpackets follow a header of this type.
bool carriesData(quint8 type);

// "**" ZDLE 'B', the type and the four bytes in hex, the CRC-16 in hex, CR LF, and XON unless the header
// ends a conversation (ZACK, ZFIN).
QByteArray hexHeader(const Header &header);

// The binary parts of frames, escaped for the line. It remembers the byte it wrote last: a CR after '@'
// is escaped too, since some networks take "@ CR" as a command.
class FrameWriter
{
public:
    void setCrc32(bool on) { _crc32 = on; }
    bool crc32() const { return _crc32; }
    // Escapes every control character, for a receiver that asks for it (ESCCTL).
    void setEscapeControls(bool on) { _escapeControls = on; }

    void appendHeader(QByteArray &out, const Header &header);
    void appendSubpacket(QByteArray &out, const char *data, qsizetype n, char end);

private:
    void put(QByteArray &out, quint8 c);
    void putCheck(QByteArray &out, quint32 crc, int bytes);

    bool _crc32 = false;
    bool _escapeControls = false;
    quint8 _last = 0;
};

} // namespace zmodem
