// serial/core/remoteaddress.h — a port on another machine, named as pyserial names it:
// "rfc2217://HOST:PORT" for a serial port served with the Telnet COM-PORT-OPTION (RFC 2217),
// "socket://HOST:PORT" for a plain TCP stream. HOST may be a name, an IPv4 address or [IPv6].
#pragma once

#include <string>

namespace serialcore
{

struct RemoteAddress {
    bool rfc2217 = false; // else raw TCP
    std::string host;
    int port = 0;
};

// Whether `name` is written as a URL ("scheme://..."): such a name is never a local device.
bool looksLikeUrl(const std::string &name);
// Parses a remote port's URL; on failure returns false and says why in `error`.
bool parseRemoteAddress(const std::string &name, RemoteAddress &address, std::string &error);

} // namespace serialcore
