// tests/core/echodevice.cpp — the echo device as a program of its own, for tests that run under Wine:
// it makes a pseudo-terminal, points the symbolic link given as its argument at the terminal's
// slave (the path Wine maps a COM port to), and echoes until hung up or killed.
#include "tests/core/echodevice.h"

#include <pty.h>
#include <termios.h>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: echodevice LINK\n");
        return 2;
    }
    int master = -1, slave = -1;
    char name[256] = {};
    if (openpty(&master, &slave, name, nullptr, nullptr) != 0) {
        std::perror("openpty");
        return 1;
    }
    termios tio;
    tcgetattr(slave, &tio);
    cfmakeraw(&tio);
    tcsetattr(slave, TCSANOW, &tio);
    unlink(argv[1]);
    if (symlink(name, argv[1]) != 0) {
        std::perror("symlink");
        return 1;
    }
    // The slave stays open here too: the terminal must outlive the test's own opens and closes.
    echoUntilHangup(master);
    close(slave);
    return 0;
}
