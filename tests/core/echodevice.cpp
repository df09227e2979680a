// tests/core/echodevice.cpp — the echo device as a program of its own, for tests that run under Wine:
// it makes a pseudo-terminal, points the symbolic link given as its argument at the terminal's
// slave (the path Wine maps a COM port to), and echoes until hung up or killed.
#include "tests/core/echodevice.h"
#include "tests/linkedpty.h"

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: echodevice LINK\n");
        return 2;
    }
    int master = -1, slave = -1;
    if (!openLinkedPty(argv[1], master, slave))
        return 1;
    echoUntilHangup(master);
    close(slave);
    return 0;
}
