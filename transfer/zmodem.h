// transfer/zmodem.h — the ZMODEM engines: a sender of a batch of files and a receiver, with the waits
// they allow the other side before they give up.
#pragma once

#include "transfer/transferengine.h"

struct ZmodemTimeouts {
    // How long a side waits for an answer before it asks again, and how many times it waits so in a row
    // before it gives up: ZMODEM's ten seconds, ten times.
    qint64 replyMs = 10000;
    int tries = 10;
    // How long the receiver waits after the session's last header for the sender's "OO" (sz leaves it
    // out now and then).
    qint64 closeMs = 500;
};

std::unique_ptr<TransferEngine> makeZmodemSender(TransferHost &host, std::vector<TransferSource> files,
                                                 const ZmodemTimeouts &timeouts = {});
std::unique_ptr<TransferEngine> makeZmodemReceiver(TransferHost &host, const ZmodemTimeouts &timeouts = {});
