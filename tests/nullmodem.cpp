// tests/nullmodem.cpp — a null-modem cable for the Qt suites under Wine, run on the Linux side: two
// pseudo-terminals behind two links, one the port under test (Wine's COM5), one the device end the
// test plays (COM6, tests/comdevice.h). Bytes cross between them both ways. The device end's markers
// (tests/nullmodem.h) make the port's terminal anew, re-pointing its link, or close it as an
// unplugged device does. Both slaves stay open here, so neither master reads EIO between opens.
// Usage: nullmodem PORTLINK DEVICELINK   (runs until killed)
#include "tests/nullmodem.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace
{

struct Terminal {
    int master = -1;
    int slave = -1;
};

bool openTerminal(Terminal &t, const std::string &link)
{
    char name[256] = {};
    if (openpty(&t.master, &t.slave, name, nullptr, nullptr) != 0) {
        std::perror("nullmodem: openpty");
        return false;
    }
    termios tio;
    tcgetattr(t.slave, &tio);
    cfmakeraw(&tio);
    tcsetattr(t.slave, TCSANOW, &tio);
    fcntl(t.master, F_SETFL, fcntl(t.master, F_GETFL) | O_NONBLOCK);
    // Re-pointed in one step: whoever opens the link meets the old terminal or the new one.
    const std::string fresh = link + ".new";
    unlink(fresh.c_str());
    if (symlink(name, fresh.c_str()) != 0 || rename(fresh.c_str(), link.c_str()) != 0) {
        std::perror("nullmodem: link");
        return false;
    }
    return true;
}

void closeTerminal(Terminal &t)
{
    if (t.master >= 0)
        close(t.master);
    if (t.slave >= 0)
        close(t.slave);
    t = Terminal{};
}

// Length of the longest end of `s` that begins `marker`: bytes to hold back until the next read.
std::size_t partialMarker(const std::string &s, const std::string &marker)
{
    for (std::size_t n = std::min(s.size(), marker.size() - 1); n > 0; --n)
        if (s.compare(s.size() - n, n, marker, 0, n) == 0)
            return n;
    return 0;
}

// Writes what it can of `pending` to `fd` without waiting.
void flush(int fd, std::string &pending)
{
    if (fd < 0 || pending.empty())
        return;
    const ssize_t n = write(fd, pending.data(), pending.size());
    if (n > 0)
        pending.erase(0, std::size_t(n));
}

// Gives the port all of `pending` and waits until it has read them, for at most two seconds without
// progress: a terminal's hang-up drops what its reader has not taken, and these bytes came late, past
// the relay, where a device's own would have been waiting in the terminal already. Written bytes reach
// the reader's queue a moment after the write, so the queue must be seen empty twice.
void drain(const Terminal &t, std::string &pending)
{
    for (int waited = 0, empty = 0; t.master >= 0 && waited < 2000 && empty < 2; waited += 10) {
        const std::size_t before = pending.size();
        flush(t.master, pending);
        if (pending.size() < before)
            waited = 0;
        int unread = 0;
        ioctl(t.slave, FIONREAD, &unread);
        empty = pending.empty() && unread == 0 ? empty + 1 : 0;
        usleep(10000);
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: nullmodem PORTLINK DEVICELINK\n");
        return 2;
    }
    const std::string portLink = argv[1];
    const std::string hello = NullModemHello, ready = NullModemReady, hangup = NullModemHangup;
    Terminal port, device;
    if (!openTerminal(port, portLink) || !openTerminal(device, argv[2]))
        return 1;

    // Bytes on their way, held while their reader is slow: a full side stops reading the other. Little
    // is held, so that a device that reads nothing holds the port back about as soon as a terminal would.
    const std::size_t cap = 4096;
    std::string toPort, toDevice, fromDevice;
    char buffer[4096];
    for (;;) {
        pollfd p[2] = {{device.master, short(fromDevice.size() + toPort.size() < cap ? POLLIN : 0), 0},
                       {port.master, short(toDevice.size() < cap ? POLLIN : 0), 0}};
        if (!toDevice.empty())
            p[0].events |= POLLOUT;
        if (!toPort.empty())
            p[1].events |= POLLOUT;
        const int events = poll(p, port.master >= 0 ? 2 : 1, 20);
        if (events < 0)
            continue;

        if (p[0].revents & POLLIN) {
            const ssize_t n = read(device.master, buffer, sizeof buffer);
            if (n > 0)
                fromDevice.append(buffer, std::size_t(n));
        }
        // The device's bytes go to the port up to a marker, which acts; the start of one waits.
        for (;;) {
            const std::size_t h = fromDevice.find(hello), u = fromDevice.find(hangup);
            const std::size_t at = std::min(h, u);
            if (at == std::string::npos)
                break;
            if (port.master >= 0)
                toPort += fromDevice.substr(0, at);
            if (at == h) {
                fromDevice.erase(0, at + hello.size());
                closeTerminal(port);
                toPort.clear();
                toDevice.clear();
                if (!openTerminal(port, portLink))
                    return 1;
                toDevice = ready;
            } else {
                // What the device sent before it went away still arrives.
                fromDevice.erase(0, at + hangup.size());
                drain(port, toPort);
                closeTerminal(port);
                toPort.clear();
            }
        }
        // A marker comes whole within moments: bytes that only look like its start go on after a quiet
        // moment, so that data ending in them is not held.
        const std::size_t held =
            events == 0 ? 0 : std::max(partialMarker(fromDevice, hello), partialMarker(fromDevice, hangup));
        if (port.master >= 0)
            toPort += fromDevice.substr(0, fromDevice.size() - held);
        fromDevice.erase(0, fromDevice.size() - held);

        if (port.master >= 0 && (p[1].revents & POLLIN)) {
            const ssize_t n = read(port.master, buffer, sizeof buffer);
            if (n > 0)
                toDevice.append(buffer, std::size_t(n));
        }
        flush(port.master, toPort);
        flush(device.master, toDevice);
    }
}
