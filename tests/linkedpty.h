// tests/linkedpty.h — for the device programs that tests run under Wine beside them: a pseudo-terminal
// in raw mode, with a symbolic link pointed at its slave (the path Wine maps a COM port to).
#pragma once

#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>

// Opens the terminal and points `link` at it; says why on standard error and returns false when it
// cannot. The caller keeps the slave open too, so that the terminal outlives the port's opens and closes.
inline bool openLinkedPty(const char *link, int &master, int &slave)
{
    char name[256] = {};
    if (openpty(&master, &slave, name, nullptr, nullptr) != 0) {
        std::perror("openpty");
        return false;
    }
    termios tio;
    tcgetattr(slave, &tio);
    cfmakeraw(&tio);
    tcsetattr(slave, TCSANOW, &tio);
    unlink(link);
    if (symlink(name, link) != 0) {
        std::perror("symlink");
        return false;
    }
    return true;
}
