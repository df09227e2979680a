// serial/core/telnetcodec.cpp — Telnet escaping, negotiation and COM-PORT-OPTION framing.
#include "serial/core/telnetcodec.h"

namespace serialcore
{
namespace telnet
{
namespace
{

// Turns serial data into Telnet's byte stream and back, and keeps the state of each option for one
// connection. Decoder::feed() sorts incoming bytes into data, negotiation replies and COM-PORT
// answers; it only appends to the caller's buffers, so sending the replies is left to the caller.
// opening() marks its requests as asked, and belongs before the first feed() so that the server's
// consent is not answered a second time.
bool wantedHere(std::uint8_t option)
{
    return option == BINARY || option == SGA || option == COM_PORT;
}

// COM_PORT is absent because only our side performs it: a server's WILL COM_PORT is answered with
// DONT.
bool wantedThere(std::uint8_t option)
{
    return option == BINARY || option == SGA;
}

void command(Bytes &out, std::uint8_t verb, std::uint8_t option)
{
    out.push_back(IAC);
    out.push_back(verb);
    out.push_back(option);
}

} // namespace

void escape(const std::uint8_t *bytes, std::size_t n, Bytes &out)
{
    // Leaves room for one doubled byte in 64; more of them only cost a reallocation.
    out.reserve(out.size() + n + n / 64);
    for (std::size_t i = 0; i < n; ++i) {
        out.push_back(bytes[i]);
        if (bytes[i] == IAC)
            out.push_back(IAC);
    }
}

// Counts the data bytes that a stretch of escaped stream stands for: IAC IAC 41 gives 2. A lone
// IAC at the end is not counted, as its partner lies beyond the cut.
std::size_t unescapedCount(const std::uint8_t *escaped, std::size_t n)
{
    std::size_t count = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (escaped[i] == IAC) {
            if (i + 1 == n)
                break;
            ++i;
        }
        ++count;
    }
    return count;
}

// The ++i steps over an IAC's partner, so i reaches n only when that partner is missing: IAC IAC
// is whole, IAC IAC IAC is split.
bool splitsEscape(const std::uint8_t *escaped, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        if (escaped[i] == IAC && ++i == n)
            return true;
    return false;
}

Bytes comPortCommand(std::uint8_t code, const Bytes &value)
{
    Bytes out{IAC, SB, COM_PORT, code};
    // Only the value is escaped; an undoubled IAC inside it would be read as the start of the
    // closing IAC SE.
    escape(value.data(), value.size(), out);
    out.push_back(IAC);
    out.push_back(SE);
    return out;
}

Bytes comPortCommand(std::uint8_t code, std::uint8_t value)
{
    return comPortCommand(code, Bytes{value});
}

Bytes baudValue(std::uint32_t baud)
{
    // Most significant byte first: 9600 is 0x2580 and goes out as 00 00 25 80.
    return {std::uint8_t(baud >> 24), std::uint8_t(baud >> 16), std::uint8_t(baud >> 8), std::uint8_t(baud)};
}

std::uint32_t baudOf(const Bytes &value)
{
    std::uint32_t baud = 0;
    // Bytes past the fourth are ignored, and an empty value gives 0.
    for (std::size_t i = 0; i < value.size() && i < 4; ++i)
        baud = baud << 8 | value[i];
    return baud;
}

Decoder::Decoder()
{
    for (int i = 0; i < 256; ++i)
        _local[i] = _remote[i] = State::No;
}

Bytes Decoder::opening()
{
    Bytes out;
    for (const std::uint8_t option : {COM_PORT, BINARY, SGA}) {
        command(out, WILL, option);
        _local[option] = State::Asked;
        _asked[option] = true;
    }
    for (const std::uint8_t option : {BINARY, SGA}) {
        command(out, DO, option);
        _remote[option] = State::Asked;
    }
    return out;
}

// Replies only when a request changes the state, or to refuse one, so two peers cannot go on
// acknowledging each other. A DO for an option we offered moves Asked to Yes silently; the same DO
// out of No is answered with WILL.
void Decoder::negotiate(std::uint8_t verb, std::uint8_t option, Bytes &reply)
{
    const bool here = verb == DO || verb == DONT; // the server speaks of what we perform
    const bool on = verb == DO || verb == WILL;
    State &state = here ? _local[option] : _remote[option];
    const bool wanted = here ? wantedHere(option) : wantedThere(option);
    const std::uint8_t yes = here ? WILL : DO;
    const std::uint8_t no = here ? WONT : DONT;
    if (on) {
        if (state == State::Yes)
            return;
        if (!wanted) {
            command(reply, no, option); // state stays No: the refusal answers this request
            return;
        }
        if (state != State::Asked)
            command(reply, yes, option);
        state = State::Yes;
    } else {
        // From Asked this is the server's refusal of our own request, which needs no answer.
        if (state == State::Yes)
            command(reply, no, option);
        state = State::No;
    }
}

void Decoder::endSub(std::vector<ComPortAnswer> &answers)
{
    // The size test must come first, since a frame may be empty. The offset is taken off so that
    // an answer carries the same code as the command it belongs to.
    if (_sub.size() >= 2 && _sub[0] == COM_PORT && _sub[1] >= SERVER_OFFSET)
        answers.push_back({std::uint8_t(_sub[1] - SERVER_OFFSET), Bytes(_sub.begin() + 2, _sub.end())});
    _sub.clear();
}

void Decoder::feed(const std::uint8_t *bytes, std::size_t n, Bytes &data, Bytes &reply,
                   std::vector<ComPortAnswer> &answers)
{
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t b = bytes[i];
        // The parse state, verb and partial frame outlive the call, so a sequence may be cut
        // between any two bytes.
        switch (_parse) {
        case Parse::Data:
            if (b == IAC)
                _parse = Parse::Iac;
            else
                data.push_back(b);
            break;
        case Parse::Iac:
            if (b == IAC) {
                data.push_back(IAC);
                _parse = Parse::Data;
            } else if (b >= WILL && b <= DONT) {
                _verb = b;
                _parse = Parse::Verb;
            } else if (b == SB) {
                _sub.clear();
                _parse = Parse::Sub;
            } else {
                _parse = Parse::Data; // NOP, GA and the like carry nothing for a serial line
            }
            break;
        case Parse::Verb:
            negotiate(_verb, b, reply);
            _parse = Parse::Data;
            break;
        case Parse::Sub:
            if (b == IAC)
                _parse = Parse::SubIac;
            else
                _sub.push_back(b);
            break;
        case Parse::SubIac:
            if (b == IAC) {
                _sub.push_back(IAC);
                _parse = Parse::Sub;
            } else {
                // IAC SE ends it; any other command there is a broken frame, ended all the same.
                endSub(answers);
                _parse = Parse::Data;
            }
            break;
        }
    }
}

} // namespace telnet
} // namespace serialcore
