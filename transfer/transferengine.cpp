// transfer/transferengine.cpp — the engine for each protocol, with the protocols' own timeouts.
#include "transfer/transferengine.h"

#include "transfer/xmodem.h"
#include "transfer/zmodem.h"

#include <utility>

namespace
{

// Picks the engine for a protocol: ZMODEM has its own sender and receiver, while the others share
// the XMODEM pair and differ by variant. Both makers test for ZMODEM first, because the mapping
// has no case for it.
XmodemVariant xmodemVariant(TransferProtocol protocol)
{
    switch (protocol) {
    case TransferProtocol::XmodemChecksum:
        return XmodemVariant::Checksum;
    case TransferProtocol::XmodemCrc:
        return XmodemVariant::Crc;
    case TransferProtocol::Xmodem1k:
        return XmodemVariant::OneK;
    // Meant for Ymodem, but it takes every value without a case: a protocol added to the enum
    // would run as YMODEM until handled here or in both makers.
    default:
        return XmodemVariant::Ymodem;
    }
}

} // namespace

std::unique_ptr<TransferEngine> makeTransferSender(TransferProtocol protocol, TransferHost &host,
                                                   std::vector<TransferSource> files)
{
    if (protocol == TransferProtocol::Zmodem)
        return makeZmodemSender(host, std::move(files));
    return makeXmodemSender(host, std::move(files), xmodemVariant(protocol));
}

std::unique_ptr<TransferEngine> makeTransferReceiver(TransferProtocol protocol, TransferHost &host)
{
    if (protocol == TransferProtocol::Zmodem)
        return makeZmodemReceiver(host);
    return makeXmodemReceiver(host, xmodemVariant(protocol));
}
