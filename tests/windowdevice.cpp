// tests/windowdevice.cpp — the device that scripts/windows/e2e-window.sh plays for the real window under
// Wine, run on the Linux side: a pseudo-terminal behind a link that Wine maps to a COM port. Each time
// the bytes it has read since the last round are the awaited text, it answers with a burst of numbered
// lines closed by a last line the window must show, and reports on standard output the round, the line
// speed the port set and that the text came; other bytes it reports as heard, and waits on.
// Usage: windowdevice LINK TEXT BURSTBYTES   (runs until killed)
#include "tests/linkedpty.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{

const char lastLine[] = "END OF BURST\r\n";

// Numbered lines of printable text, `size` bytes in all with the last line.
std::string burst(std::size_t size)
{
    std::string out;
    for (int n = 1; out.size() + sizeof lastLine - 1 < size; ++n) {
        char line[80];
        std::snprintf(line, sizeof line, "line %04d abcdefghijklmnopqrstuvwxyz 0123456789\r\n", n);
        out += line;
    }
    out.resize(size - (sizeof lastLine - 1), '.');
    return out + lastLine;
}

bool writeAll(int fd, const std::string &data)
{
    std::size_t done = 0;
    while (done < data.size()) {
        pollfd p{fd, POLLOUT, 0};
        poll(&p, 1, 1000);
        const ssize_t n = write(fd, data.data() + done, data.size() - done);
        if (n > 0)
            done += std::size_t(n);
        else if (n < 0 && errno != EAGAIN && errno != EINTR)
            return false;
    }
    return true;
}

// The speed the port's side set: a master's terminal calls report its slave's settings.
long lineSpeed(int master)
{
    termios tio;
    if (tcgetattr(master, &tio) != 0)
        return -1;
    const speed_t s = cfgetospeed(&tio);
    const struct {
        speed_t code;
        long baud;
    } speeds[] = {{B1200, 1200},   {B2400, 2400},   {B4800, 4800},   {B9600, 9600},
                  {B19200, 19200}, {B38400, 38400}, {B57600, 57600}, {B115200, 115200}};
    for (const auto &e : speeds)
        if (e.code == s)
            return e.baud;
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: windowdevice LINK TEXT BURSTBYTES\n");
        return 2;
    }
    const std::string link = argv[1];
    const std::string awaited = argv[2];
    const std::string answer = burst(std::strtoul(argv[3], nullptr, 10));

    int master = -1;
    int slave = -1; // kept open, so the master never reads EIO while the window has the port closed
    if (!openLinkedPty(link.c_str(), master, slave))
        return 1;
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);

    std::string heard;
    for (int round = 1;;) {
        pollfd p{master, POLLIN, 0};
        poll(&p, 1, 1000);
        char buf[4096];
        const ssize_t n = read(master, buf, sizeof buf);
        if (n <= 0)
            continue;
        heard.append(buf, std::size_t(n));
        if (heard.size() < awaited.size())
            continue;
        if (heard != awaited) {
            std::printf("heard '%s', not the text\n", heard.c_str());
            std::fflush(stdout);
            heard.clear();
            continue;
        }
        const long speed = lineSpeed(master);
        heard.clear();
        if (!writeAll(master, answer)) {
            std::perror("windowdevice: write");
            return 1;
        }
        std::printf("round %d: text received, speed %ld, %zu bytes sent\n", round++, speed, answer.size());
        std::fflush(stdout);
    }
}
