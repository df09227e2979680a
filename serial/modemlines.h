// serial/modemlines.h — the modem lines and the break condition of a port, as a small interface of plain
// C++: the termios port implements it over ioctls, tests put a fake in its place, and another system's
// port can implement it over its own calls.
#pragma once

// The lines as bits of one mask. DTR and RTS are outputs; CTS, DSR, DCD and RI are inputs.
enum ModemLine : unsigned {
    LINE_DTR = 1u << 0,
    LINE_RTS = 1u << 1,
    LINE_CTS = 1u << 2,
    LINE_DSR = 1u << 3,
    LINE_DCD = 1u << 4,
    LINE_RI = 1u << 5,
};
const unsigned INPUT_LINES = LINE_CTS | LINE_DSR | LINE_DCD | LINE_RI;

class ModemLines
{
public:
    virtual ~ModemLines() = default;
    // The lines that are on, or -1 when the port is closed or its device has no modem lines.
    virtual int lines() = 0;
    // Sleeps until an input line changes, or until a ThreadWake made on the calling thread ends the
    // sleep (serial/core/threadwake.h). False when the device cannot wait for a change (or has gone):
    // the caller then reads the lines on a period.
    virtual bool waitChange() { return false; }
    // Raises (on) or drops the output lines in `mask`; false when the device refuses.
    virtual bool setLines(unsigned mask, bool on) = 0;
    // Holds the line in break (on) or ends the break; false when the device refuses.
    virtual bool setBreak(bool on) = 0;
};
