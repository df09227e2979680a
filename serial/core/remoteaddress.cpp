// serial/core/remoteaddress.cpp — reading a remote port's URL.
#include "serial/core/remoteaddress.h"

#include <cctype>

namespace serialcore
{

// Recognises the URL that names a remote port and takes it apart. The first test accepts any
// well-formed scheme; the parser then narrows it to two, splits the rest into host and port and
// checks the number's range. The address is filled in only after every check has passed, so a
// failed parse leaves it as it was.
bool looksLikeUrl(const std::string &name)
{
    const std::size_t colon = name.find("://");
    if (colon == std::string::npos || colon == 0)
        return false;
    for (std::size_t i = 0; i < colon; ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.')
            return false;
    }
    return true;
}

bool parseRemoteAddress(const std::string &name, RemoteAddress &address, std::string &error)
{
    const std::string usage = "a remote port is written rfc2217://HOST:PORT or socket://HOST:PORT";
    const std::size_t marker = name.find("://");
    if (!looksLikeUrl(name)) {
        error = "not a URL: " + usage;
        return false;
    }
    const std::string scheme = name.substr(0, marker);
    if (scheme != "rfc2217" && scheme != "socket") {
        error = "unknown kind of port \"" + scheme + "://\": " + usage;
        return false;
    }
    const std::string rest = name.substr(marker + 3);
    std::string host;
    std::string port;
    // Brackets keep an IPv6 host's own colons apart from the one before the port: [::1]:4000 gives
    // ::1 and 4000.
    if (!rest.empty() && rest[0] == '[') {
        const std::size_t close = rest.find(']');
        if (close == std::string::npos || close + 1 >= rest.size() || rest[close + 1] != ':') {
            error = "no port number: " + usage;
            return false;
        }
        host = rest.substr(1, close - 1);
        port = rest.substr(close + 2);
    } else {
        const std::size_t colon = rest.rfind(':');
        // A second colon is refused, so an unbracketed IPv6 address is not cut at its last group.
        if (colon == std::string::npos || rest.find(':') != colon) {
            error = "no port number: " + usage;
            return false;
        }
        host = rest.substr(0, colon);
        port = rest.substr(colon + 1);
    }
    if (host.empty()) {
        error = "no host: " + usage;
        return false;
    }
    long number = 0;
    for (const char c : port) {
        // Testing the bound before each further digit keeps number at 655359 or less, so a long
        // digit string cannot overflow; the -1 fails the range test below.
        if (c < '0' || c > '9' || number > 65535) {
            number = -1;
            break;
        }
        number = number * 10 + (c - '0');
    }
    if (port.empty() || number <= 0 || number > 65535) {
        error = "\"" + port + "\" is not a port number (1 to 65535): " + usage;
        return false;
    }
    address.rfc2217 = scheme == "rfc2217";
    address.host = host;
    address.port = static_cast<int>(number);
    return true;
}

} // namespace serialcore
