// serial/linescontrol.cpp — the Lines panel's logic over the modem-lines interface.
#include "serial/linescontrol.h"

LinesControl::LinesControl(ModemLines &port) : _port(port)
{
}

// Leaves `_refused` alone on success, so callers clear it first; otherwise an old refusal would
// stay in the note.
bool LinesControl::apply(ModemLine line, bool on)
{
    if (_port.setLines(line, on))
        return true;
    _refused = QStringLiteral("the device refused to set %1 %2")
                   .arg(line == LINE_DTR ? QStringLiteral("DTR") : QStringLiteral("RTS"),
                        on ? QStringLiteral("on") : QStringLiteral("off"));
    return false;
}

void LinesControl::setDtr(bool on)
{
    _refused.clear();
    // Closed or without modem lines, the test stops before `apply` and the choice is just stored.
    // A refusal returns early, so `_dtr` keeps its old value and the next `view()` turns the
    // toggle back.
    if (_open && _present && !apply(LINE_DTR, on))
        return;
    _dtr = on;
}

void LinesControl::setRts(bool on)
{
    _refused.clear();
    if (_open && _present && !_rtsCts && !apply(LINE_RTS, on))
        return;
    _rts = on;
}

void LinesControl::setRtsCts(bool on)
{
    _rtsCts = on;
    _refused.clear();
    // The result is ignored: a refusal here shows in the note, but `_rts` stays as chosen.
    if (!on && _open && _present)
        apply(LINE_RTS, _rts);
}

bool LinesControl::opened(bool carriesLines)
{
    _open = true;
    _breaking = false;
    _refused.clear();
    _bytesOnly = !carriesLines;
    if (_bytesOnly) {
        _present = false;
        return false;
    }
    const int now = _port.lines();
    _present = now >= 0;
    if (!_present)
        return false; // nothing to set; a pseudo-terminal is such a device, and that is no fault
    // The sign is tested before this cast, since -1 would turn into a mask with every bit set.
    // With DTR, RTS and CTS on, 0x07 & 0x3C leaves 0x04.
    _inputs = static_cast<unsigned>(now) & INPUT_LINES;
    // If both lines are refused, the note names RTS, the later one.
    apply(LINE_DTR, _dtr);
    if (!_rtsCts)
        apply(LINE_RTS, _rts);
    return true;
}

void LinesControl::closed()
{
    _open = false;
    _present = false;
    _inputs = 0;
    _refused.clear();
}

bool LinesControl::linesRead(int lines)
{
    // A failed reading means the device went: the receiver reports that and closes the port.
    if (!_open || !_present || lines < 0)
        return false;
    const unsigned inputs = static_cast<unsigned>(lines) & INPUT_LINES;
    const bool changed = inputs != _inputs;
    _inputs = inputs;
    return changed;
}

LinesView LinesControl::view() const
{
    LinesView v;
    v.dtr = _dtr;
    v.rts = _rts;
    const bool usable = !_open || _present;
    v.dtrEnabled = usable;
    v.rtsEnabled = usable && !_rtsCts;
    v.rtsByFlowControl = _rtsCts;
    v.inputsEnabled = _open && _present;
    v.inputs = v.inputsEnabled ? _inputs : 0;
    // Does not ask for `_present`: a local device without modem lines can still be sent a break.
    v.breakEnabled = _open && !_breaking && !_bytesOnly;
    if (_open && _bytesOnly)
        v.note = QStringLiteral("raw TCP carries only the bytes: no modem lines, no break");
    else
        v.note = _open && !_present ? QStringLiteral("no modem lines on this device") : _refused;
    return v;
}
