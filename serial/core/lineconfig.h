// serial/core/lineconfig.h — the settings of a serial line, as every backend of the core takes them.
#pragma once

#include <string>

struct LineSettings {
    int baud = 9600;
    int dataBits = 8;    // 5..8
    char parity = 'N';   // N, E, O, M, S
    double stopBits = 1; // 1, 1.5 (with 5 data bits only) or 2
    bool rtsCts = false;
    bool xonXoff = false;
};

namespace serialcore
{

// Why a UART cannot send these data bits with these stop bits, or an empty text. Both termios and
// the Windows serial drivers give 1.5 stop bits only with 5 data bits.
std::string stopBitsProblem(int dataBits, double stopBits);

} // namespace serialcore
