// transfer/transfercrc.h — the checks the transfer protocols put after their blocks: CRC-16 as XMODEM
// and ZMODEM compute it (polynomial 0x1021, no reflection, starting at zero) and the CRC-32 of ZMODEM's
// 32-bit frames (that of Ethernet and zip).
#pragma once

#include <QtGlobal>

// Continues a CRC-16 over n more bytes; a block's CRC starts at 0. The check of a block followed by its
// CRC, high byte first, is 0.
quint16 crc16Update(quint16 crc, const char *data, qsizetype n);

// Continues a CRC-32 over n more bytes. The register starts at 0xFFFFFFFF and the CRC sent is its
// complement, low byte first.
quint32 crc32Update(quint32 reg, const char *data, qsizetype n);
inline quint32 crc32(const char *data, qsizetype n)
{
    return ~crc32Update(0xFFFFFFFFu, data, n);
}
