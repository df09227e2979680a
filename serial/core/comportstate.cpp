// serial/core/comportstate.cpp — the server's answers to COM-PORT-OPTION, and the settings' commands.
#include "serial/core/comportstate.h"
#include "serial/modemlines.h"

namespace serialcore
{
namespace telnet
{
namespace
{

// Turns line settings into COM-PORT-OPTION commands and folds the server's replies back into
// settings and modem lines. take() stores each reply and counts it by command; applied() and
// lines() then read what was stored. A sender notes answers() before sending and waits for the
// count to move. There is no locking here: NetPort guards its ComPortState with its own mutex.
const char PARITY_LETTERS[] = "?NOEMS"; // by SET-PARITY's value

// The letter's index is the code: 'E' gives 3. A letter not in the table falls back to no parity.
std::uint8_t parityCode(char parity)
{
    for (std::uint8_t code = PARITY_NONE; code <= PARITY_SPACE; ++code)
        if (PARITY_LETTERS[code] == parity)
            return code;
    return PARITY_NONE;
}

} // namespace

const std::uint8_t SETTINGS_COMMANDS[5] = {SET_BAUDRATE, SET_DATASIZE, SET_PARITY, SET_STOPSIZE, SET_CONTROL};

Bytes settingsCommands(const LineSettings &s)
{
    const std::uint8_t stop = s.stopBits == 2 ? STOP_2 : s.stopBits == 1.5 ? STOP_1_5 : STOP_1;
    // One value carries the flow control, so rtsCts wins when both flags are set.
    const std::uint8_t flow = s.rtsCts ? FLOW_HARDWARE : s.xonXoff ? FLOW_XONXOFF : FLOW_NONE;
    Bytes out = comPortCommand(SET_BAUDRATE, baudValue(std::uint32_t(s.baud)));
    for (const Bytes &more : {comPortCommand(SET_DATASIZE, std::uint8_t(s.dataBits)),
                              comPortCommand(SET_PARITY, parityCode(s.parity)),
                              comPortCommand(SET_STOPSIZE, stop), comPortCommand(SET_CONTROL, flow)})
        out.insert(out.end(), more.begin(), more.end());
    return out;
}

void ComPortState::take(const ComPortAnswer &a)
{
    // An empty value has no first byte to read, and _answers has 16 slots.
    if (a.value.empty() || a.command >= 16)
        return;
    const std::uint8_t v = a.value[0];
    switch (a.command) {
    case SET_BAUDRATE:
        _baud = baudOf(a.value);
        break;
    case SET_DATASIZE:
        _dataSize = v;
        break;
    case SET_PARITY:
        _parity = v;
        break;
    case SET_STOPSIZE:
        _stopSize = v;
        break;
    case SET_CONTROL:
        _lastControl = v;
        // SET_CONTROL carries flow control, DTR and RTS alike, so the value itself decides which
        // field changes; the rest show in _lastControl alone.
        if (v >= FLOW_NONE && v <= FLOW_HARDWARE)
            _flow = v;
        if (v == DTR_ON || v == DTR_OFF)
            _dtr = v == DTR_ON;
        if (v == RTS_ON || v == RTS_OFF)
            _rts = v == RTS_ON;
        break;
    case NOTIFY_MODEMSTATE:
        _modemState = v;
        break;
    default:
        break;
    }
    // Counts a repeated value too, after it is stored, so a waiter can tell a fresh answer from an
    // old one.
    ++_answers[a.command];
}

void ComPortState::forgetSettings()
{
    // Zero marks a setting as unanswered. The counts stay, since waits compare against them.
    _baud = 0;
    _dataSize = _parity = _stopSize = _flow = 0;
}

LineSettings ComPortState::applied(const LineSettings &asked) const
{
    LineSettings s = asked;
    // A larger rate would not fit in an int, so the asked one stands.
    if (_baud > 0 && _baud <= 0x7fffffff)
        s.baud = int(_baud);
    if (_dataSize >= 5 && _dataSize <= 8)
        s.dataBits = _dataSize;
    if (_parity >= PARITY_NONE && _parity <= PARITY_SPACE)
        s.parity = PARITY_LETTERS[_parity];
    if (_stopSize == STOP_1 || _stopSize == STOP_2 || _stopSize == STOP_1_5)
        s.stopBits = _stopSize == STOP_1 ? 1 : _stopSize == STOP_2 ? 2 : 1.5;
    // Zero leaves both flags as asked, while FLOW_NONE clears both.
    if (_flow) {
        s.rtsCts = _flow == FLOW_HARDWARE;
        s.xonXoff = _flow == FLOW_XONXOFF;
    }
    return s;
}

int ComPortState::lines() const
{
    // Maps the protocol's bits to ModemLine bits; other bits of _modemState are ignored.
    const struct {
        std::uint8_t state;
        ModemLine line;
    } inputs[] = {{STATE_CTS, LINE_CTS}, {STATE_DSR, LINE_DSR}, {STATE_DCD, LINE_DCD}, {STATE_RI, LINE_RI}};
    int mask = 0;
    for (const auto &i : inputs)
        if (_modemState & i.state)
            mask |= i.line;
    if (_dtr)
        mask |= LINE_DTR;
    if (_rts)
        mask |= LINE_RTS;
    return mask;
}

} // namespace telnet
} // namespace serialcore
