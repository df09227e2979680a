// tests/core/tst_core_telnet.cpp — the Telnet codec of RFC 2217 ports and the remote ports' URLs, as
// tables of byte cases: escaping both ways, negotiation replies, COM-PORT-OPTION frames.
#define DOCTEST_CONFIG_IMPLEMENT_WITH_MAIN
#include "serial/core/comportstate.h"
#include "serial/core/remoteaddress.h"
#include "serial/modemlines.h"
#include "serial/core/telnetcodec.h"

#include <doctest/doctest.h>

using namespace serialcore::telnet;

namespace
{

// What the decoder sorts a server's stream into: bytes for the reader, bytes to send back, and the
// COM-PORT-OPTION answers.
struct Fed {
    Bytes data;
    Bytes reply;
    std::vector<ComPortAnswer> answers;
};

// Feeds the chunks one after another into a decoder that has sent its opening.
Fed feedChunks(const std::vector<Bytes> &chunks)
{
    // One decoder takes all the chunks, so a sequence cut between two of them is finished from the
    // state it kept. The opening is made first, though its bytes are not needed, so that the
    // server's agreement counts as an answer to a request. The results of all chunks are gathered
    // in one Fed.
    Decoder decoder;
    decoder.opening();
    Fed fed;
    for (const Bytes &chunk : chunks)
        decoder.feed(chunk.data(), chunk.size(), fed.data, fed.reply, fed.answers);
    return fed;
}

} // namespace

TEST_CASE("data bytes pass with every IAC doubled, and the doubling is undone however it is split")
{
    // Only 0xff is doubled. The other command codes mean something only after an IAC, so the five
    // bytes of "command bytes as data" become six.
    const struct {
        const char *name;
        Bytes data;
        Bytes escaped;
    } cases[] = {
        {"plain", {0x41, 0x00, 0x0d, 0x0a}, {0x41, 0x00, 0x0d, 0x0a}},
        {"one IAC", {0xff}, {0xff, 0xff}},
        {"IAC between", {0x01, 0xff, 0x02}, {0x01, 0xff, 0xff, 0x02}},
        {"two IACs", {0xff, 0xff}, {0xff, 0xff, 0xff, 0xff}},
        {"command bytes as data", {0xfa, 0xf0, 0xfb, 0xff, 0xfd}, {0xfa, 0xf0, 0xfb, 0xff, 0xff, 0xfd}},
        {"empty", {}, {}},
    };
    for (const auto &c : cases) {
        CAPTURE(c.name);
        Bytes out;
        escape(c.data.data(), c.data.size(), out);
        CHECK(out == c.escaped);
        CHECK(unescapedCount(out.data(), out.size()) == c.data.size());
        // Every cut is tried, those at both ends with an empty chunk included. For "IAC between"
        // the cut at 2 gives 01 ff and ff 02: the decoder must hold the first ff back until the
        // second shows that it is data.
        for (std::size_t cut = 0; cut <= out.size(); ++cut) {
            const Fed fed = feedChunks(
                {Bytes(out.begin(), out.begin() + long(cut)), Bytes(out.begin() + long(cut), out.end())});
            CHECK(fed.data == c.data);
            // A data byte mistaken for a negotiation verb could draw a reply, so there must be
            // none.
            CHECK(fed.reply.empty());
        }
    }
}

TEST_CASE("a cut inside a doubled IAC is known, so a writer stopped there completes the pair")
{
    const Bytes escaped{0x01, 0xff, 0xff, 0x02, 0xff, 0xff};
    // Indexed by the number of bytes sent, from 0 to all six, hence one entry more than there are
    // bytes. After 2 bytes the writer stands between the halves of the first pair, after 5 between
    // those of the second.
    const bool splits[] = {false, false, true, false, false, true, false};
    for (std::size_t n = 0; n <= escaped.size(); ++n) {
        CAPTURE(n);
        CHECK(splitsEscape(escaped.data(), n) == splits[n]);
    }
    CHECK(unescapedCount(escaped.data(), 2) == 1); // the IAC half-sent is not counted as sent
    CHECK(unescapedCount(escaped.data(), 3) == 2);
}

TEST_CASE("the client asks for binary, no go-ahead and COM-PORT-OPTION, and answers only what it did not ask")
{
    // The same decoder goes through all the rows below, so their order matters: binary has to be
    // turned off by one row before the next can ask for it anew.
    Decoder decoder;
    CHECK(decoder.opening() ==
          Bytes{IAC, WILL, COM_PORT, IAC, WILL, BINARY, IAC, WILL, SGA, IAC, DO, BINARY, IAC, DO, SGA});
    // A reply is due only when an option's state changes or an offer is refused. Answering a mere
    // confirmation could set both ends acknowledging each other without end, which is why the
    // first two rows expect nothing.
    const struct {
        const char *name;
        Bytes from;
        Bytes reply;
    } cases[] = {
        {"agrees to what was asked: no reply", {IAC, DO, COM_PORT, IAC, DO, BINARY, IAC, WILL, BINARY}, {}},
        {"asks again for what is on: no reply", {IAC, DO, BINARY, IAC, WILL, SGA, IAC, WILL, SGA}, {}},
        {"offers echo: refused", {IAC, WILL, 1}, {IAC, DONT, 1}},
        {"asks for terminal type: refused", {IAC, DO, 24}, {IAC, WONT, 24}},
        {"turns binary off: acknowledged", {IAC, WONT, BINARY}, {IAC, DONT, BINARY}},
        {"asks binary anew: agreed", {IAC, WILL, BINARY}, {IAC, DO, BINARY}},
        {"NOP and GA carry nothing", {IAC, 241, 0x41, IAC, 249}, {}},
    };
    for (const auto &c : cases) {
        CAPTURE(c.name);
        // Fresh for each row, so that a reply is compared without those of earlier rows.
        Bytes data;
        Bytes reply;
        std::vector<ComPortAnswer> answers;
        decoder.feed(c.from.data(), c.from.size(), data, reply, answers);
        CHECK(reply == c.reply);
        CHECK(answers.empty());
    }
    // The agreement came in the first row and must outlast the later refusals and the switching of
    // binary.
    CHECK(decoder.comPortAgreed());
}

TEST_CASE("the server's refusal of COM-PORT-OPTION is seen")
{
    Decoder decoder;
    decoder.opening();
    const Bytes refusal{IAC, DONT, COM_PORT};
    Bytes data;
    Bytes reply;
    std::vector<ComPortAnswer> answers;
    // The DONT answers the client's own WILL, so it is recorded without a WONT being sent back.
    decoder.feed(refusal.data(), refusal.size(), data, reply, answers);
    CHECK(decoder.comPortRefused());
    CHECK(!decoder.comPortAgreed());
    CHECK(reply.empty());
}

TEST_CASE("COM-PORT-OPTION frames: commands out, the server's answers in, IAC escaped inside them")
{
    // The rate travels as four bytes, the highest first: 115200 is 0x0001c200, so 0, 1, 0xc2, 0.
    CHECK(comPortCommand(SET_BAUDRATE, baudValue(115200)) ==
          Bytes{IAC, SB, COM_PORT, 1, 0, 1, 0xc2, 0, IAC, SE});
    // 0x00ff00ff holds two IAC bytes, and each is doubled, so the four value bytes take six. Left
    // single, they would be read as the start of a command inside the frame.
    CHECK(comPortCommand(SET_BAUDRATE, baudValue(0xff00ff)) ==
          Bytes{IAC, SB, COM_PORT, 1, 0, 0xff, 0xff, 0, 0xff, 0xff, IAC, SE});
    CHECK(comPortCommand(SET_CONTROL, DTR_ON) == Bytes{IAC, SB, COM_PORT, 5, 8, IAC, SE});
    CHECK(baudOf(baudValue(3000000)) == 3000000);

    // The server's codes are the client's plus 100, so 101 comes out as SET_BAUDRATE, while a bare
    // 1 from the server is dropped. The split frame is cut before its code and between the closing
    // IAC and SE, and 0x41 and 0x42 around it must still join up as data. A subnegotiation of
    // another option is skipped whole, without losing the byte after it.
    const struct {
        const char *name;
        std::vector<Bytes> chunks;
        Bytes data;
        std::vector<ComPortAnswer> answers;
    } cases[] = {
        {"baud answer",
         {{IAC, SB, COM_PORT, 101, 0, 1, 0xc2, 0, IAC, SE}},
         {},
         {{SET_BAUDRATE, {0, 1, 0xc2, 0}}}},
        {"escaped IAC in the value",
         {{IAC, SB, COM_PORT, 101, 0, 0xff, 0xff, 0, 0xff, 0xff, IAC, SE}},
         {},
         {{SET_BAUDRATE, {0, 0xff, 0, 0xff}}}},
        {"split frame, data around",
         {{0x41, IAC, SB, COM_PORT}, {107, 0x30}, {IAC}, {SE, 0x42}},
         {0x41, 0x42},
         {{NOTIFY_MODEMSTATE, {0x30}}}},
        {"two answers",
         {{IAC, SB, COM_PORT, 105, 8, IAC, SE, IAC, SB, COM_PORT, 103, 5, IAC, SE}},
         {},
         {{SET_CONTROL, {8}}, {SET_PARITY, {5}}}},
        {"client-side code from the server is no answer",
         {{IAC, SB, COM_PORT, 1, 0, 0, 0, 0, IAC, SE}},
         {},
         {}},
        {"another option's subnegotiation", {{IAC, SB, 24, 0, IAC, SE, 0x43}}, {0x43}, {}},
    };
    for (const auto &c : cases) {
        CAPTURE(c.name);
        const Fed fed = feedChunks(c.chunks);
        CHECK(fed.data == c.data);
        CHECK(fed.answers == c.answers);
    }
}

TEST_CASE("line settings as COM-PORT-OPTION commands, and the server's answers as the settings the port has")
{
    // Values whose codes differ from the numbers themselves: mark parity is sent as 4, 1.5 stop
    // bits as 3 and XON/XOFF as control value 2.
    LineSettings s;
    s.baud = 115200;
    s.dataBits = 7;
    s.parity = 'M';
    s.stopBits = 1.5;
    s.xonXoff = true;
    // One frame for each setting, in the order baud, data bits, parity, stop bits, flow control.
    CHECK(settingsCommands(s) == Bytes{IAC, SB,  COM_PORT, 1,        0,   1,   0xc2,     0,   IAC, SE,
                                       IAC, SB,  COM_PORT, 2,        7,   IAC, SE,       IAC, SB,  COM_PORT,
                                       3,   4,   IAC,      SE,       IAC, SB,  COM_PORT, 4,   3,   IAC,
                                       SE,  IAC, SB,       COM_PORT, 5,   2,   IAC,      SE});

    // Each row gives the server's answers and what applied() must then return for the settings
    // asked. A setting without a usable answer stays as asked: "other values" says nothing of the
    // data size, so 7 remains, and a parity of 6 or a baud of 0 is ignored.
    const struct {
        const char *name;
        std::vector<ComPortAnswer> answers;
        LineSettings has;
    } cases[] = {
        {"no answer: as asked", {}, s},
        {"all as asked",
         {{SET_BAUDRATE, baudValue(115200)},
          {SET_DATASIZE, {7}},
          {SET_PARITY, {4}},
          {SET_STOPSIZE, {3}},
          {SET_CONTROL, {2}}},
         s},
        {"other values",
         {{SET_BAUDRATE, baudValue(57600)}, {SET_PARITY, {5}}, {SET_STOPSIZE, {2}}, {SET_CONTROL, {3}}},
         [] {
             LineSettings o;
             o.baud = 57600;
             o.dataBits = 7;
             o.parity = 'S';
             o.stopBits = 2;
             // Control value 3 is hardware flow control and takes the place of the XON/XOFF asked,
             // so xonXoff is left at its default here.
             o.rtsCts = true;
             return o;
         }()},
        {"values out of range are no answer",
         {{SET_DATASIZE, {9}}, {SET_PARITY, {6}}, {SET_STOPSIZE, {0}}, {SET_BAUDRATE, {0, 0, 0, 0}}},
         s},
        {"a DTR answer is no flow control", {{SET_CONTROL, {8}}}, s},
    };
    for (const auto &c : cases) {
        CAPTURE(c.name);
        // A new state for each row, as answers are remembered from one take() to the next.
        ComPortState state;
        for (const ComPortAnswer &a : c.answers)
            state.take(a);
        const LineSettings has = state.applied(s);
        CHECK(has.baud == c.has.baud);
        CHECK(has.dataBits == c.has.dataBits);
        CHECK(has.parity == c.has.parity);
        CHECK(has.stopBits == c.has.stopBits);
        CHECK(has.rtsCts == c.has.rtsCts);
        CHECK(has.xonXoff == c.has.xonXoff);
    }

    ComPortState state;
    state.take({SET_BAUDRATE, baudValue(300)});
    // Forgetting drops the 300 baud just answered, so the rate is again the 115200 asked.
    state.forgetSettings();
    CHECK(state.applied(s).baud == 115200);
    // SET-CONTROL carries DTR and RTS as separate values, so each answer changes one line and
    // leaves the other: on, on, then DTR off leaves RTS. The notification adds the inputs CTS and
    // RI, and its 0x01 is a change bit that must not show up as a line.
    state.take({SET_CONTROL, {DTR_ON}});
    state.take({SET_CONTROL, {RTS_ON}});
    state.take({SET_CONTROL, {DTR_OFF}});
    state.take({NOTIFY_MODEMSTATE, {STATE_CTS | STATE_RI | 0x01}});
    CHECK(state.lines() == int(LINE_RTS | LINE_CTS | LINE_RI));
    // Only the three control answers count, not the baud or the modem state. The last one is
    // DTR_OFF, even though the line still on is RTS.
    CHECK(state.answers(SET_CONTROL) == 3);
    CHECK(state.lastControl() == DTR_OFF);
}

TEST_CASE("remote ports' URLs, as pyserial writes them, and the refusals of anything else")
{
    // The name is also the URL that is parsed, and the error is only a part of the message
    // expected. The brackets of an IPv6 host are removed, and without a colon after them there is
    // no port, whatever colons stand inside. 65536 is the first number past 16 bits, and "12ab"
    // must not pass as 12.
    const struct {
        const char *name;
        bool ok;
        bool rfc2217;
        const char *host;
        int port;
        const char *error;
    } cases[] = {
        {"rfc2217://127.0.0.1:2217", true, true, "127.0.0.1", 2217, ""},
        {"socket://lab-pc:4001", true, false, "lab-pc", 4001, ""},
        {"rfc2217://[::1]:7000", true, true, "::1", 7000, ""},
        {"tcp://127.0.0.1:2217", false, false, "", 0, "unknown kind of port \"tcp://\""},
        {"rfc2217://127.0.0.1", false, false, "", 0, "no port number"},
        {"rfc2217://:2217", false, false, "", 0, "no host"},
        {"socket://host:0", false, false, "", 0, "is not a port number"},
        {"socket://host:65536", false, false, "", 0, "is not a port number"},
        {"socket://host:12ab", false, false, "", 0, "is not a port number"},
        {"rfc2217://[::1]7000", false, false, "", 0, "no port number"},
    };
    for (const auto &c : cases) {
        CAPTURE(c.name);
        serialcore::RemoteAddress address;
        std::string error;
        // Holds for the faulty URLs too: an unknown scheme or a missing port still looks like a
        // URL, and it is the parser that refuses it with a reason.
        CHECK(serialcore::looksLikeUrl(c.name));
        REQUIRE(serialcore::parseRemoteAddress(c.name, address, error) == c.ok);
        if (c.ok) {
            CHECK(address.rfc2217 == c.rfc2217);
            CHECK(address.host == c.host);
            CHECK(address.port == c.port);
        } else {
            CHECK(error.find(c.error) != std::string::npos);
            // Whatever the reason, the message also shows the two forms that are accepted.
            CHECK(error.find("rfc2217://HOST:PORT or socket://HOST:PORT") != std::string::npos);
        }
    }
    // Names of local devices and paths must not be taken for URLs, not even a path with "://"
    // further in or a drive letter with its colon.
    for (const char *device : {"/dev/ttyUSB0", "COM3", "\\\\.\\COM12", "/tmp/a://b", "C:\\ports"})
        CHECK(!serialcore::looksLikeUrl(device));
}
