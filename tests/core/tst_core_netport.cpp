// tests/core/tst_core_netport.cpp — the network port against a fake RFC 2217 server of the test's own
// (tests/core/fakerfc2217.h): modem lines, break and the modem-state lamps, which a pseudo-terminal
// behind ser2net cannot show; a server that answers other settings; escaping both ways; the failures
// of an open and a connection that drops. The real ser2net is met in tests/tst_remoteport.cpp.
#define DOCTEST_CONFIG_IMPLEMENT_WITH_MAIN
#include "serial/core/port.h"
#include "tests/core/fakerfc2217.h"

#include <doctest/doctest.h>

#include <chrono>
#include <thread>

using serialcore::Bytes;
using serialcore::DeviceGone;
using serialcore::PortError;

namespace
{

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The message of the open's failure, or empty when it opened.
std::string openFailure(serialcore::Port &port, const std::string &url)
{
    // Only PortError is turned into a message; any other exception escapes and fails the test
    // case. An open that succeeds gives an empty string, in which the callers' find() matches
    // nothing, so their checks fail then too.
    try {
        port.open(url, LineSettings());
    } catch (const PortError &e) {
        return e.what();
    }
    return std::string();
}

// A port on 127.0.0.1 that nothing listens on.
int freePort()
{
    // Winsock must be started before the first socket call, and no FakeRfc2217Server exists yet to
    // have done it. On POSIX this does nothing.
    startFakeSockets();
    const FakeSocket s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The address still has port 0, so the system picks a free port, which getsockname() then
    // reads back. listen() is never called and the socket is closed again, which is what makes a
    // connection to the number be refused.
    bind(s, reinterpret_cast<sockaddr *>(&address), sizeof address);
    socklen_t size = sizeof address;
    getsockname(s, reinterpret_cast<sockaddr *>(&address), &size);
    closeFakeSocket(s);
    return ntohs(address.sin_port);
}

} // namespace

TEST_CASE("DTR, RTS and break go through SET-CONTROL, and the server's answers are what the port reports")
{
    // Declared before the port, so the port is destroyed first and the server's thread is joined
    // after its client has gone.
    FakeRfc2217Server server;
    auto port = serialcore::makeNetPort();
    port->open(server.url(), LineSettings());
    REQUIRE(port->isOpen());
    CHECK(port->lines() == int(LINE_DTR)); // the server answered DTR's state at open
    CHECK(port->setLines(LINE_DTR, false));
    CHECK(port->setLines(LINE_RTS, true));
    // DTR was switched off and RTS on, so only the RTS bit is left; the inputs are all off,
    // because the fake reports modem state 0 when it agrees to the option.
    CHECK(port->lines() == int(LINE_RTS));
    CHECK(port->setBreak(true));
    CHECK(port->setBreak(false));
    // The fake records a control value before it answers it, and the list is read here without
    // waiting, so the last break command must have reached the server by the time setBreak()
    // returns.
    const std::vector<std::uint8_t> sent = server.controls();
    // At open: the flow control, then the request for DTR's state; then each change.
    CHECK(sent == std::vector<std::uint8_t>{1, 7, 9, 11, 5, 6});
}

TEST_CASE("a server that does not drive the modem lines: setting them is refused at once")
{
    FakeRfc2217Server server;
    // Set before the open, because the server's thread reads it without a lock. The fake then
    // answers the request for DTR's state with the same 7 instead of 8, and does not answer the
    // commands that set DTR or RTS.
    server.confirmsLines = false;
    auto port = serialcore::makeNetPort();
    port->open(server.url(), LineSettings());
    const auto start = std::chrono::steady_clock::now();
    CHECK(!port->setLines(LINE_DTR, true));
    CHECK(!port->setLines(LINE_RTS, false));
    // One bound for both calls: no answer will ever come, so a port that waited for one before
    // refusing would overrun it.
    CHECK(secondsSince(start) < 0.1);
    CHECK(port->lines() == 0); // the inputs are still there: all off
}

TEST_CASE("the server's modem-state notifications are the input lines")
{
    FakeRfc2217Server server;
    auto port = serialcore::makeNetPort();
    port->open(server.url(), LineSettings());
    // The upper four bits of a state are the lines themselves, the lower four only say what
    // changed: 0x88 is carrier plus its change bit and must give LINE_DCD alone. Each state
    // replaces the one before, so going from 0x30 to 0x88 also drops CTS and DSR.
    const struct {
        std::uint8_t state;
        int inputs;
    } cases[] = {{0x10, LINE_CTS},
                 {0x30, LINE_CTS | LINE_DSR},
                 {0x80 | 0x08, LINE_DCD},
                 {0x40 | 0x04, LINE_RI},
                 {0, 0}};
    for (const auto &c : cases) {
        CAPTURE(int(c.state));
        server.notifyModemState(c.state);
        // The notification crosses a socket, so the lines are polled until they match. The mask
        // leaves out DTR, which the fake reported as on at open.
        CHECK(server.waitUntil([&] { return (port->lines() & int(INPUT_LINES)) == c.inputs; }));
    }
}

TEST_CASE("settings the server answers otherwise are the settings the port has, at open and live")
{
    FakeRfc2217Server server;
    server.baudAnswer = 57600;
    server.parityAnswer = 5; // space
    auto port = serialcore::makeNetPort();
    LineSettings asked;
    asked.baud = 115200;
    asked.parity = 'M';
    asked.dataBits = 7;
    asked.stopBits = 2;
    asked.rtsCts = true;
    port->open(server.url(), asked);
    // Baud and parity come from the server's fixed answers; the fake echoes data bits, stop bits
    // and flow control as they were asked.
    LineSettings has = port->actualSettings(asked);
    CHECK(has.baud == 57600);
    CHECK(has.parity == 'S');
    CHECK(has.dataBits == 7);
    CHECK(has.stopBits == 2);
    CHECK(has.rtsCts);
    asked.baud = 9600;
    asked.parity = 'E';
    // The live change asks for 9600 and even parity, and the fake answers 57600 and space once
    // more. Falling back to what was asked would show here.
    port->apply(asked);
    has = port->actualSettings(asked);
    CHECK(has.baud == 57600);
    CHECK(has.parity == 'S');
}

TEST_CASE("binary data with IAC bytes passes unchanged both ways, and no Telnet byte reaches the data")
{
    FakeRfc2217Server server;
    auto port = serialcore::makeNetPort();
    port->open(server.url(), LineSettings());
    // Every byte value twice, then a run of three IACs followed by the codes that begin and end a
    // subnegotiation. That makes 517 bytes with five IACs among them, so 522 on the wire once each
    // IAC is doubled.
    Bytes all(512);
    for (std::size_t i = 0; i < all.size(); ++i)
        all[i] = std::uint8_t(i);
    all.insert(all.end(), {0xff, 0xff, 0xff, 0xfa, 0xf0});
    port->write(all, 5);
    CHECK(server.waitUntil([&] { return server.data().size() >= all.size(); }));
    CHECK(server.data() == all);

    server.notifyModemState(0x10); // between the data: never part of them
    server.sendData(all);
    Bytes got;
    const auto start = std::chrono::steady_clock::now();
    // A read may return only part of the data, so the pieces are gathered for up to five seconds.
    // Each read asks for no more than is missing, so a stray Telnet byte would either spoil the
    // comparison or be left for the bytesWaiting() check.
    while (got.size() < all.size() && secondsSince(start) < 5) {
        const Bytes more = port->read(all.size() - got.size(), 0.2);
        got.insert(got.end(), more.begin(), more.end());
    }
    CHECK(got == all);
    CHECK(port->bytesWaiting() == 0);
}

TEST_CASE("a dropped connection: the bytes already received come first, then the port is gone")
{
    FakeRfc2217Server server;
    auto port = serialcore::makeNetPort();
    port->open(server.url(), LineSettings());
    server.sendData({1, 2, 3});
    // The bytes must be with the port before the connection is dropped, otherwise the test would
    // not show that they outlive it.
    REQUIRE(server.waitUntil([&] { return port->bytesWaiting() == 3; }));
    server.dropClient();
    std::this_thread::sleep_for(std::chrono::milliseconds(200)); // the drop has reached the port
    CHECK(port->bytesWaiting() == 3);
    CHECK(port->read(3, 1) == Bytes{1, 2, 3});
    // With the buffer drained, both calls throw; an empty result or a count of 0 would look like a
    // quiet device that is still there.
    CHECK_THROWS_AS(port->read(1, 1), DeviceGone);
    CHECK_THROWS_AS(port->bytesWaiting(), DeviceGone);
    port->close();
    CHECK(!port->isOpen());
}

TEST_CASE("open refusals say why: refused, timed out, closed at once, cancelled")
{
    auto port = serialcore::makeNetPort();
    const int nobody = freePort();
    // The same port object is used for every attempt, so a failed open must leave it fit for the
    // next one. doctest runs the test case again from its top for each subcase, so these three
    // refusals are checked in both runs.
    CHECK(openFailure(*port, "rfc2217://127.0.0.1:" + std::to_string(nobody)).find("connection refused") !=
          std::string::npos);
    CHECK(openFailure(*port, "socket://127.0.0.1:" + std::to_string(nobody)).find("connection refused") !=
          std::string::npos);
    CHECK(openFailure(*port, "telnet://127.0.0.1:23").find("unknown kind of port") != std::string::npos);

    SUBCASE("a silent server times out, and a cancel ends the wait at once")
    {
        FakeRfc2217Server server;
        // The TCP connection is still accepted; only the Telnet answers are missing, so the open
        // has to give up on the negotiation and not on connecting.
        server.negotiates = false;
        auto start = std::chrono::steady_clock::now();
        CHECK(openFailure(*port, server.url()).find("timed out") != std::string::npos);
        CHECK(secondsSince(start) < 4);
        // The delay lets the open get into its wait before it is cancelled from this second
        // thread. The thread must be joined before the scope ends, since destroying a joinable
        // std::thread terminates the program.
        std::thread canceller([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            port->cancelRead();
        });
        start = std::chrono::steady_clock::now();
        CHECK(openFailure(*port, server.url()).find("cancelled") != std::string::npos);
        CHECK(secondsSince(start) < 1);
        canceller.join();
    }
    SUBCASE("a server that closes at once, saying why")
    {
        FakeRfc2217Server server;
        server.closesAtOnce = "Port already in use\r\n";
        // Both kinds are tried because a plain socket has no negotiation whose failure could
        // reveal the close. One fake serves both, as it goes back to accepting after each client
        // it turns away.
        for (const std::string scheme : {"socket://", "rfc2217://"}) {
            CAPTURE(scheme);
            const std::string why = openFailure(*port, scheme + "127.0.0.1:" + std::to_string(server.port()));
            CHECK(why.find("the server closed the connection at once: Port already in use") !=
                  std::string::npos);
        }
    }
}
