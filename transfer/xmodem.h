// transfer/xmodem.h — XMODEM (with the 8-bit checksum, with CRC, with 1 KiB blocks) and YMODEM (a batch
// of files, each with its name and size) in both directions.
#pragma once

#include "transfer/transferengine.h"

enum class XmodemVariant { Checksum, Crc, OneK, Ymodem };

// How long each side waits. The defaults are the protocols' own; tests shorten them.
struct XmodemTimeouts {
    qint64 startMs =
        60000; // a sender waits this long for the receiver's first request, a receiver asks this long
    qint64 requestMs = 3000; // a receiver repeats its request this often until blocks come
    qint64 blockMs = 10000;  // for an answer to a block, or for the next block
    qint64 charMs = 1000;    // between the bytes of one block
    int retries = 10;        // a block tried this often in vain ends the transfer
};

// The receiver's request decides between checksum and CRC; OneK and Ymodem send 1 KiB blocks when
// it asks for CRC.
std::unique_ptr<TransferEngine> makeXmodemSender(TransferHost &host, std::vector<TransferSource> files,
                                                 XmodemVariant variant, XmodemTimeouts timeouts = {});
// Checksum asks for checksummed blocks, the others for CRC; every receiver takes 1 KiB blocks too.
std::unique_ptr<TransferEngine> makeXmodemReceiver(TransferHost &host, XmodemVariant variant,
                                                   XmodemTimeouts timeouts = {});
