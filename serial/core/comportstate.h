// serial/core/comportstate.h — what an RFC 2217 server has told of its port, as pure code: the
// settings it answered, the states of DTR and RTS it confirmed, its modem lines, and a count of its
// answers by command that a wait for one watches; and the client's line settings as COM-PORT-OPTION
// commands.
#pragma once

#include "serial/core/lineconfig.h"
#include "serial/core/telnetcodec.h"

namespace serialcore
{
namespace telnet
{

// The commands that set `settings`: baud rate, data size, parity, stop size and flow control.
Bytes settingsCommands(const LineSettings &settings);
// The commands settingsCommands() sends, each of which the server answers.
extern const std::uint8_t SETTINGS_COMMANDS[5];

class ComPortState
{
public:
    void take(const ComPortAnswer &answer);
    // Before settings are sent anew: the answers to the earlier ones no longer tell what the port has.
    void forgetSettings();
    // `asked`, with each setting the server answered in place of what was asked.
    LineSettings applied(const LineSettings &asked) const;
    // The modem lines (serial/modemlines.h bits): the inputs last notified, DTR and RTS as confirmed.
    int lines() const;

    unsigned answers(std::uint8_t command) const { return command < 16 ? _answers[command] : 0; }
    std::uint8_t lastControl() const { return _lastControl; }

private:
    std::uint32_t _baud = 0; // zero: not answered
    std::uint8_t _dataSize = 0;
    std::uint8_t _parity = 0;
    std::uint8_t _stopSize = 0;
    std::uint8_t _flow = 0;
    std::uint8_t _lastControl = 0;
    std::uint8_t _modemState = 0;
    bool _dtr = false;
    bool _rts = false;
    unsigned _answers[16] = {};
};

} // namespace telnet
} // namespace serialcore
