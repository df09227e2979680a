// transfer/xmodemframe.h — what XMODEM and YMODEM put on the line: the control bytes and a block with
// its check (the 8-bit sum or the CRC of transfer/transfercrc.h), and the reading of a block from what
// the device sent.
#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace xmodem
{

constexpr char SOH = 0x01; // a block of 128 bytes follows
constexpr char STX = 0x02; // a block of 1024 bytes follows
constexpr char EOT = 0x04;
constexpr char ACK = 0x06;
constexpr char NAK = 0x15; // also a receiver's request for blocks with the 8-bit checksum
constexpr char CAN = 0x18; // two in a row end the transfer
constexpr char SUB = 0x1a; // the padding of a file's last block
constexpr char CRC_REQUEST = 'C';

constexpr int SHORT_BLOCK = 128;
constexpr int LONG_BLOCK = 1024;

// The block numbered `number` (mod 256) holding `data`, padded with `pad` to 128 or 1024 bytes.
QByteArray block(int number, const QByteArray &data, int size, bool crc, char pad = SUB);
// The abort both sides take: CANs enough that one pair survives a block being read around it.
QByteArray abortBytes();

// What leads `buffer`: a whole block, a damaged one, or one still arriving.
struct Parsed {
    enum Kind { Incomplete, Block, BadBlock } kind = Incomplete;
    int number = 0;     // of a good block
    QByteArray data;    // of a good block
    qsizetype used = 0; // bytes of the buffer it took
};
// Reads the block at the start of `buffer` (which begins with SOH or STX), checked by CRC or checksum.
Parsed parseBlock(const QByteArray &buffer, bool crc);

} // namespace xmodem
