// serial/linesettings.h — line settings written to a tty through the kernel's termios2 interface, which
// takes any whole baud rate. Kept apart from serialport.cpp: <asm/termbits.h> and <termios.h> define the
// same names differently and cannot share a translation unit.
#pragma once

#include <QString>

struct LineSettings {
    int baud = 9600;
    int dataBits = 8;    // 5..8
    char parity = 'N';   // N, E, O, M, S
    double stopBits = 1; // 1, 1.5 (with 5 data bits only) or 2
    bool rtsCts = false;
    bool xonXoff = false;
};

// Why a UART cannot send these data bits with these stop bits, or an empty text. CSTOPB gives
// 1.5 stop bits with 5 data bits and 2 with any other size, so 1.5 exists only with 5.
QString stopBitsProblem(int dataBits, double stopBits);
// The control-mode bits of data bits, parity, stop bits and RTS/CTS (the CSIZE, PARENB, PARODD,
// CMSPAR, CSTOPB and CRTSCTS part of c_cflag).
unsigned lineControlFlags(const LineSettings &settings);
// Puts the tty into raw mode with these settings. Returns an empty text on success, else why the
// device refused (the system's message, or the setting it did not take).
QString applyLineSettings(int fd, const LineSettings &settings);
// The output baud rate the tty uses now, or -1 when it cannot be read.
int lineBaudRate(int fd);
