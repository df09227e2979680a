// serial/core/telnetcodec.h — the Telnet side of an RFC 2217 port, as pure code: the data bytes with
// every IAC doubled, the option negotiation a COM-PORT-OPTION client holds, and the option's
// subnegotiations both ways. Nothing here touches a socket.
#pragma once

#include <cstdint>
#include <vector>

namespace serialcore
{
namespace telnet
{

using Bytes = std::vector<std::uint8_t>;

enum Code : std::uint8_t {
    SE = 240,
    SB = 250,
    WILL = 251,
    WONT = 252,
    DO = 253,
    DONT = 254,
    IAC = 255,
};

enum Option : std::uint8_t {
    BINARY = 0,
    SGA = 3, // suppress go-ahead
    COM_PORT = 44,
};

// The client's commands of COM-PORT-OPTION; the server answers each with the same code plus 100.
enum ComPort : std::uint8_t {
    SET_BAUDRATE = 1,
    SET_DATASIZE = 2,
    SET_PARITY = 3,
    SET_STOPSIZE = 4,
    SET_CONTROL = 5,
    NOTIFY_MODEMSTATE = 7,
    SET_MODEMSTATE_MASK = 11,
    SERVER_OFFSET = 100,
};

// Values of SET-PARITY, SET-STOPSIZE and SET-CONTROL.
enum Parity : std::uint8_t {
    PARITY_NONE = 1,
    PARITY_ODD = 2,
    PARITY_EVEN = 3,
    PARITY_MARK = 4,
    PARITY_SPACE = 5
};
enum StopSize : std::uint8_t { STOP_1 = 1, STOP_2 = 2, STOP_1_5 = 3 };
enum Control : std::uint8_t {
    FLOW_NONE = 1,
    FLOW_XONXOFF = 2,
    FLOW_HARDWARE = 3,
    BREAK_ON = 5,
    BREAK_OFF = 6,
    DTR_REQUEST = 7,
    DTR_ON = 8,
    DTR_OFF = 9,
    RTS_ON = 11,
    RTS_OFF = 12,
};

// Bits of NOTIFY-MODEMSTATE.
enum ModemState : std::uint8_t { STATE_CTS = 0x10, STATE_DSR = 0x20, STATE_RI = 0x40, STATE_DCD = 0x80 };

// Appends `n` data bytes to `out` with every IAC doubled.
void escape(const std::uint8_t *bytes, std::size_t n, Bytes &out);
// How many data bytes the first `n` bytes of an escaped stream carry: a doubled IAC counts once, and
// only once both halves are in.
std::size_t unescapedCount(const std::uint8_t *escaped, std::size_t n);
// Whether the first `n` bytes of an escaped stream end between the two halves of a doubled IAC.
bool splitsEscape(const std::uint8_t *escaped, std::size_t n);

// IAC SB COM-PORT-OPTION command value IAC SE, the value escaped.
Bytes comPortCommand(std::uint8_t command, const Bytes &value);
Bytes comPortCommand(std::uint8_t command, std::uint8_t value);
// SET-BAUDRATE's value: four bytes, most significant first.
Bytes baudValue(std::uint32_t baud);
std::uint32_t baudOf(const Bytes &value);

// A subnegotiation of COM-PORT-OPTION from the server: the command it answers (the client's code,
// the offset taken off) and the value.
struct ComPortAnswer {
    std::uint8_t command = 0;
    Bytes value;
    bool operator==(const ComPortAnswer &o) const { return command == o.command && value == o.value; }
};

// The receiving side and the negotiation. The client asks to send and receive binary without
// go-aheads and offers COM-PORT-OPTION; it refuses every other option. Requests for a state the option
// is already in get no reply, so two peers never loop (RFC 854's rule).
class Decoder
{
public:
    Decoder();
    // The client's opening requests.
    Bytes opening();
    // Takes bytes from the server: data go to `data` with IACs undone, replies the negotiation owes to
    // `reply`, COM-PORT-OPTION subnegotiations to `answers`. A command split across calls is kept.
    void feed(const std::uint8_t *bytes, std::size_t n, Bytes &data, Bytes &reply,
              std::vector<ComPortAnswer> &answers);
    // The server agreed (DO COM-PORT-OPTION) or refused (DONT).
    bool comPortAgreed() const { return _local[COM_PORT] == State::Yes; }
    bool comPortRefused() const { return _local[COM_PORT] == State::No && _asked[COM_PORT]; }

private:
    enum class State : std::uint8_t { No, Yes, Asked };
    enum class Parse : std::uint8_t { Data, Iac, Verb, Sub, SubIac };
    void negotiate(std::uint8_t verb, std::uint8_t option, Bytes &reply);
    void endSub(std::vector<ComPortAnswer> &answers);

    State _local[256];  // options we perform (WILL/WONT)
    State _remote[256]; // options the server performs (DO/DONT)
    bool _asked[256] = {};
    Parse _parse = Parse::Data;
    std::uint8_t _verb = 0;
    Bytes _sub;
};

} // namespace telnet
} // namespace serialcore
