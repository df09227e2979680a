// serial/linescontrol.h — what the Lines panel does with a port's modem lines, without a widget: the
// output lines the user chose, applied at open and at each toggle; RTS left alone while RTS/CTS flow
// control drives it; the input lines as last read; and what the panel says when the device has no modem
// lines or refuses one.
#pragma once

#include "serial/modemlines.h"

#include <QString>

// What the panel shows.
struct LinesView {
    bool dtr = true; // the toggles: the user's choice, applied while open
    bool rts = true;
    bool dtrEnabled = true; // closed: the choice for the next open; open: only with modem lines
    bool rtsEnabled = true; // and never while flow control owns RTS
    bool rtsByFlowControl = false;
    bool inputsEnabled = false; // open with modem lines
    unsigned inputs = 0;        // the input lines that are on (INPUT_LINES bits)
    bool breakEnabled = false;  // open and no break running
    QString note;               // empty, or why the lines are not there or one was refused
};

class LinesControl
{
public:
    explicit LinesControl(ModemLines &port);

    // The user's choices. While open they are applied at once; a choice the device refuses is taken
    // back and the note says so.
    void setDtr(bool on);
    void setRts(bool on);
    bool dtr() const { return _dtr; }
    bool rts() const { return _rts; }
    // While on, RTS belongs to the driver; turning it off gives RTS back its chosen state.
    void setRtsCts(bool on);

    // The port was just opened: looks for modem lines and applies the choices. Returns whether the
    // device has modem lines, that is whether they are worth watching. A port that carries only bytes
    // (raw TCP) has neither modem lines nor break.
    bool opened(bool carriesLines = true);
    void closed();
    // A reading of the lines (ModemLines::lines()); returns whether the panel needs to change.
    bool linesRead(int lines);
    void breakStarted() { _breaking = true; }
    void breakEnded() { _breaking = false; }

    LinesView view() const;

private:
    bool apply(ModemLine line, bool on);

    ModemLines &_port;
    bool _dtr = true; // a missing stored state means on: what the system sets at open
    bool _rts = true;
    bool _rtsCts = false;
    bool _open = false;
    bool _present = false;
    bool _breaking = false;
    bool _bytesOnly = false;
    unsigned _inputs = 0;
    QString _refused;
};
