// transfer/xmodemframe.cpp — XMODEM's blocks and checks.
#include "transfer/xmodemframe.h"

#include "transfer/transfercrc.h"

namespace xmodem
{

namespace
{

quint8 checksum(const char *data, qsizetype n)
{
    quint8 sum = 0;
    // Each byte is read as unsigned and the sum wraps at 256: 200 + 100 gives 44.
    for (qsizetype i = 0; i < n; ++i)
        sum = quint8(sum + quint8(data[i]));
    return sum;
}

} // namespace

QByteArray block(int number, const QByteArray &data, int size, bool crc, char pad)
{
    QByteArray out;
    out.reserve(size + 5);
    out.append(size == LONG_BLOCK ? STX : SOH);
    out.append(char(number & 0xff));
    out.append(char(~number & 0xff));
    out.append(data.left(size));
    // 100 bytes in a 128-byte block get 28 pads; data longer than the block was cut above and gets
    // none.
    out.append(size - qMin<qsizetype>(data.size(), size), pad);
    const char *payload = out.constData() + 3;
    if (crc) {
        // The CRC covers the padding too and goes out high byte first, as parseBlock() reads it.
        const quint16 value = crc16Update(0, payload, size);
        out.append(char(value >> 8));
        out.append(char(value & 0xff));
    } else {
        out.append(char(checksum(payload, size)));
    }
    return out;
}

QByteArray abortBytes()
{
    return QByteArray(8, CAN);
}

// The buffer must not be empty, as its first byte is read unchecked.
Parsed parseBlock(const QByteArray &buffer, bool crc)
{
    Parsed parsed;
    const int size = buffer.at(0) == STX ? LONG_BLOCK : SHORT_BLOCK;
    // Three lead bytes, the payload and the check: 133 bytes for a short block with CRC, 1028 for
    // a long one with checksum.
    const qsizetype total = 3 + size + (crc ? 2 : 1);
    if (buffer.size() < total)
        return parsed;
    parsed.used = total;
    const quint8 number = quint8(buffer.at(1));
    const char *payload = buffer.constData() + 3;
    // The complement is cut back to 8 bits, because ~ works on an int.
    bool good = quint8(~number) == quint8(buffer.at(2));
    if (crc) {
        const quint16 value = quint16(quint8(buffer.at(3 + size)) << 8 | quint8(buffer.at(4 + size)));
        good = good && crc16Update(0, payload, size) == value;
    } else {
        good = good && checksum(payload, size) == quint8(buffer.at(3 + size));
    }
    if (!good) {
        parsed.kind = Parsed::BadBlock;
        return parsed;
    }
    parsed.kind = Parsed::Block;
    parsed.number = number;
    parsed.data = QByteArray(payload, size);
    return parsed;
}

} // namespace xmodem
