// transfer/zmodemsniffer.h — watches what the device sends for the start of a ZMODEM session, so that
// the program can offer to take part: a device that begins to send (its ZRQINIT) or to receive (its
// ZRINIT, as `rz` sends at once). A header split between chunks is found as well.
#pragma once

#include <QByteArray>
#include <QtGlobal>

class ZmodemSniffer
{
public:
    enum class Start { None, DeviceSends, DeviceReceives };

    // The next chunk of received bytes; the first start found in it, if any. at() then tells where in
    // the chunk the header's first bytes ("**" ZDLE "B0" and the type's digit) end.
    Start feed(const char *data, qsizetype n);
    qsizetype at() const { return _at; }
    // The bytes the sniffer matches; they begin every such header. An engine started on a find is fed
    // them, then the chunk from at() on.
    static QByteArray header(Start start);
    void reset() { _matched = 0; }

private:
    int _matched = 0; // bytes of "**" ZDLE "B0" seen so far
    qsizetype _at = 0;
};
