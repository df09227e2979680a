// tests/core/echodevice.h — a stand-in device on a pseudo-terminal's master: it sends back every byte
// it receives, and hangs up (closes the master, as an unplugged device does) when it receives HANGUP.
#pragma once

const char HANGUP[] = "\x04\x04hang up\x04\x04";

#ifndef _WIN32

#include <poll.h>
#include <unistd.h>

#include <string>

// Echoes until HANGUP arrives or `master` fails; closes `master` either way.
inline void echoUntilHangup(int master)
{
    std::string recent;
    char buffer[4096];
    for (;;) {
        pollfd p{master, POLLIN, 0};
        if (poll(&p, 1, -1) < 0)
            continue;
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n <= 0)
            break;
        recent.append(buffer, std::size_t(n));
        if (recent.find(HANGUP) != std::string::npos)
            break;
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(master, buffer + done, std::size_t(n - done));
            if (w > 0)
                done += w;
        }
        if (recent.size() > 64)
            recent.erase(0, recent.size() - 64);
    }
    ::close(master);
}

#endif
