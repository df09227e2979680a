// serial/linesettings.cpp — raw mode and line settings through TCGETS2/TCSETS2.
#include "serial/linesettings.h"

#include <asm/termbits.h> // struct termios2, BOTHER; must not meet <termios.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <cmath>
#include <cstring>

namespace
{

tcflag_t sizeFlag(int dataBits)
{
    switch (dataBits) {
    case 5:
        return CS5;
    case 6:
        return CS6;
    case 7:
        return CS7;
    default:
        return CS8;
    }
}

tcflag_t parityFlags(char parity)
{
    switch (parity) {
    case 'E':
        return PARENB;
    case 'O':
        return PARENB | PARODD;
    case 'M':
        return PARENB | PARODD | CMSPAR;
    case 'S':
        return PARENB | CMSPAR;
    default:
        return 0;
    }
}

std::string systemMessage(const char *what)
{
    return std::string(what) + ": [Errno " + std::to_string(errno) + "] " + std::strerror(errno);
}

// A pty is a bit pipe: its driver forces 8 data bits and no parity whatever is asked.
bool isPseudoTerminal(int fd)
{
    struct stat st;
    const unsigned firstPtsMajor = 136, lastPtsMajor = 143;
    return fstat(fd, &st) == 0 && major(st.st_rdev) >= firstPtsMajor && major(st.st_rdev) <= lastPtsMajor;
}

} // namespace

unsigned lineControlFlags(const LineSettings &s)
{
    return sizeFlag(s.dataBits) | parityFlags(s.parity) | (s.stopBits != 1 ? CSTOPB : 0) |
           (s.rtsCts ? CRTSCTS : 0);
}

std::string applyLineSettings(int fd, const LineSettings &s)
{
    struct termios2 tio;
    if (ioctl(fd, TCGETS2, &tio) < 0)
        return systemMessage("Could not read the line settings");

    // Raw: no line editing, echo, signals, translation or stripping; bytes pass as they are.
    tio.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IUCLC | IXON | IXOFF |
                     IXANY | INPCK | IGNPAR);
    tio.c_oflag &= ~OPOST;
    tio.c_lflag &= ~(ECHO | ECHOE | ECHOK | ECHONL | ICANON | ISIG | IEXTEN);
    tio.c_cc[VMIN] = 0; // reads never block: waiting happens in poll()
    tio.c_cc[VTIME] = 0;

    const tcflag_t lineMask = CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS;
    const tcflag_t line = lineControlFlags(s);
    tio.c_cflag = (tio.c_cflag & ~(lineMask | CBAUD | (CBAUD << IBSHIFT))) | line | CLOCAL | CREAD | BOTHER;
    // CIBAUD left at 0: the input speed follows the output speed.
    tio.c_ospeed = tio.c_ispeed = static_cast<speed_t>(s.baud);
    if (s.xonXoff)
        tio.c_iflag |= IXON | IXOFF;

    if (ioctl(fd, TCSETS2, &tio) < 0)
        return systemMessage("Could not apply the line settings");

    // The kernel reports success when it took any part of the request; read back what the line uses so
    // that we never claim settings the device did not take.
    struct termios2 now;
    if (ioctl(fd, TCGETS2, &now) < 0)
        return systemMessage("Could not read the line settings");
    const tcflag_t checked = isPseudoTerminal(fd) ? lineMask & ~(CSIZE | PARENB | PARODD | CMSPAR) : lineMask;
    if ((now.c_cflag & checked) != (line & checked))
        return "The device refused the data bits, parity, stop bits or RTS/CTS setting";
    // Drivers round the rate to what their clock can divide; a UART tolerates a few per cent.
    const double actual = now.c_ospeed;
    if (std::fabs(actual - s.baud) > 0.03 * s.baud)
        return "The device refused baud rate " + std::to_string(s.baud) + " (it uses " +
               std::to_string(now.c_ospeed) + ")";
    return std::string();
}

int lineBaudRate(int fd)
{
    struct termios2 tio;
    if (ioctl(fd, TCGETS2, &tio) < 0)
        return -1;
    return static_cast<int>(tio.c_ospeed);
}
