// transfer/transfercrc.cpp — table-driven CRC-16 and CRC-32, a table each built once.
#include "transfer/transfercrc.h"

#include <array>

namespace
{

// Each table entry holds what eight single-bit steps make of one byte value, so an update needs
// one lookup per byte. The caller carries the running value between calls, so a block may come in
// pieces.
std::array<quint16, 256> crc16Table()
{
    std::array<quint16, 256> table{};
    for (int i = 0; i < 256; ++i) {
        // The byte starts in the top bits because this CRC shifts left: entry 1 starts as 0x0100
        // and ends as 0x1021.
        quint16 crc = quint16(i << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? quint16((crc << 1) ^ 0x1021) : quint16(crc << 1);
        table[size_t(i)] = crc;
    }
    return table;
}

std::array<quint32, 256> crc32Table()
{
    std::array<quint32, 256> table{};
    for (quint32 i = 0; i < 256; ++i) {
        quint32 crc = i;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
        table[i] = crc;
    }
    return table;
}

} // namespace

quint16 crc16Update(quint16 crc, const char *data, qsizetype n)
{
    static const std::array<quint16, 256> table = crc16Table();
    for (qsizetype i = 0; i < n; ++i)
        crc = quint16((crc << 8) ^ table[size_t(((crc >> 8) ^ quint8(data[i])) & 0xFF)]);
    return crc;
}

// Returns the register uncomplemented, so the next call can continue from it.
quint32 crc32Update(quint32 reg, const char *data, qsizetype n)
{
    static const std::array<quint32, 256> table = crc32Table();
    for (qsizetype i = 0; i < n; ++i)
        reg = table[(reg ^ quint8(data[i])) & 0xFF] ^ (reg >> 8);
    return reg;
}
