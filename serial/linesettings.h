// serial/linesettings.h — line settings written to a tty through the kernel's termios2 interface, which
// takes any whole baud rate; part of the serial core's POSIX backend. Kept apart from posixport.cpp:
// <asm/termbits.h> and <termios.h> define the same names differently and cannot share a translation unit.
#pragma once

#include "serial/core/lineconfig.h"

#include <string>

// The control-mode bits of data bits, parity, stop bits and RTS/CTS (the CSIZE, PARENB, PARODD,
// CMSPAR, CSTOPB and CRTSCTS part of c_cflag).
unsigned lineControlFlags(const LineSettings &settings);
// Puts the tty into raw mode with these settings. Returns an empty text on success, else why the
// device refused (the system's message, or the setting it did not take).
std::string applyLineSettings(int fd, const LineSettings &settings);
// The output baud rate the tty uses now, or -1 when it cannot be read.
int lineBaudRate(int fd);
