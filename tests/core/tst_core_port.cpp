// tests/core/tst_core_port.cpp — the serial core's contract, the same on every backend: built
// natively against a pseudo-terminal and for Windows, where it runs under Wine against a COM port
// that Wine maps to a pseudo-terminal. The device echoes what it gets, so every byte read here went
// out through the port first.
#define DOCTEST_CONFIG_IMPLEMENT_WITH_MAIN
#include "serial/core/port.h"
#include "tests/core/echodevice.h"
#include "tests/core/testdevice.h"

#include <doctest/doctest.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include <chrono>
#include <future>
#include <thread>

using serialcore::Bytes;
using serialcore::DeviceGone;
using serialcore::PortError;

namespace
{

// Checks the core's port through its echo: most cases open a port with OpenPort, write, wait with
// waitForBytes() until the echo is back, and then read it. Calls that block run in std::async
// while the test thread writes or cancels. Time limits are loose on purpose: a lower bound sits a
// little under the timeout, and an upper bound well under the long one that a cancel or full read
// should cut short.
double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool runsUnderWine()
{
#ifdef _WIN32
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    // Wine's ntdll exports this function and Windows' own does not, so finding it is enough.
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
#else
    return false;
#endif
}

Bytes bytesOf(const std::string &text)
{
    return Bytes(text.begin(), text.end());
}

// Waits (up to 5 s) until the port holds n bytes.
int waitForBytes(serialcore::Port &port, int n)
{
    const auto start = std::chrono::steady_clock::now();
    int waiting = 0;
    // Returns the last count seen, so running out of time shows up as a smaller number in the
    // caller's check. The count may also exceed n.
    while ((waiting = port.bytesWaiting()) < n && secondsSince(start) < 5)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return waiting;
}

// Under Wine one device serves a whole run: bytes an earlier case left unread still wait in the port.
void drain(serialcore::Port &port)
{
    // Stops at the first read that gets nothing for 0.3 s; a longer backlog is taken in pieces of
    // up to 256 bytes.
    while (!port.read(256, 0.3).empty()) {
    }
}

struct OpenPort {
    // Declared before the port so that it is destroyed after it: the port closes first, then the
    // device is taken down.
    TestDevice device;
    std::unique_ptr<serialcore::Port> port = serialcore::makeSystemPort();
    OpenPort()
    {
        // The name is empty when the pseudo-terminal could not be made or, on Windows, when the
        // environment variable is not set. REQUIRE ends the case before a pointless open.
        REQUIRE(!device.portName().empty());
        port->open(device.portName(), LineSettings());
    }
};

} // namespace

TEST_CASE("open, reconfigure while open, close")
{
    OpenPort p;
    CHECK(p.port->isOpen());
    // The 1.5 stop bits come with 5 data bits, the one size they are allowed with. A
    // pseudo-terminal has no real line, so "ping" comes back whole even at 5 data bits; the echo
    // shows that the port still carries data after each change.
    for (const LineSettings &s :
         {LineSettings{115200, 8, 'N', 1, false, false}, LineSettings{250000, 7, 'E', 2, false, true},
          LineSettings{1200, 5, 'M', 1.5, false, false}, LineSettings{9600, 6, 'S', 1, false, false}}) {
        CAPTURE(s.baud);
        p.port->apply(s);
        p.port->write(bytesOf("ping"), 2.0);
        CHECK(waitForBytes(*p.port, 4) == 4);
        CHECK(p.port->read(4, 1.0) == bytesOf("ping"));
    }
    p.port->close();
    CHECK(!p.port->isOpen());
    // A closed port must fail here, not report 0 bytes waiting.
    CHECK_THROWS_AS(p.port->bytesWaiting(), PortError);
    CHECK_THROWS_AS(p.port->read(1, 0.1), PortError);
}

TEST_CASE("a second open of a held port is refused, and the port opens again once released")
{
    OpenPort p;
    auto other = serialcore::makeSystemPort();
    // Wine passes the share mode of a COM port by (Windows' serial drivers refuse the second open).
    if (!runsUnderWine())
        CHECK_THROWS_AS(other->open(p.device.portName(), LineSettings()), PortError);
    p.port->close();
    // Opening through the other object shows that close() really released the device.
    other->open(p.device.portName(), LineSettings());
    CHECK(other->isOpen());
}

TEST_CASE("opening a missing port says which port and why")
{
#ifdef _WIN32
    const std::string missing = "COM199";
#else
    const std::string missing = "/dev/kolvane-no-such-port";
#endif
    auto port = serialcore::makeSystemPort();
    try {
        port->open(missing, LineSettings());
        // FAIL leaves by throwing doctest's own exception, which the PortError handler does not
        // catch.
        FAIL("opened a missing port");
    } catch (const PortError &e) {
        // A result of 0 means the message starts with this text. The reason after it differs
        // between systems and is not compared.
        CHECK(std::string(e.what()).find("could not open port " + missing + ": ") == 0);
        // SerialPort::open() chooses its hint by this code.
        CHECK(e.code() != 0);
    }
    CHECK(!port->isOpen());
}

TEST_CASE("reads: n bytes at once, fewer after the timeout, none when nothing comes")
{
    OpenPort p;
    SUBCASE("all there")
    {
        p.port->write(bytesOf("0123456789"), 2.0);
        // Waiting for all ten first makes sure the read meets a full buffer, not bytes still
        // arriving.
        REQUIRE(waitForBytes(*p.port, 10) == 10);
        const auto start = std::chrono::steady_clock::now();
        CHECK(p.port->read(10, 5.0) == bytesOf("0123456789"));
        CHECK(secondsSince(start) < 4.0); // did not sit out the timeout
        CHECK(p.port->bytesWaiting() == 0);
    }
    SUBCASE("fewer than asked")
    {
        p.port->write(bytesOf("abc"), 2.0);
        REQUIRE(waitForBytes(*p.port, 3) == 3);
        const auto start = std::chrono::steady_clock::now();
        CHECK(p.port->read(10, 0.4) == bytesOf("abc"));
        // Three bytes do not satisfy a request for ten, so the read has to wait out its 0.4 s; 0.3
        // leaves room for timer error.
        CHECK(secondsSince(start) >= 0.3);
    }
    SUBCASE("nothing")
    {
        const auto start = std::chrono::steady_clock::now();
        CHECK(p.port->read(10, 0.4).empty());
        CHECK(secondsSince(start) >= 0.3);
    }
    SUBCASE("timeout 0 takes what is there")
    {
        // With nothing there, a zero timeout gives an empty result and no error.
        CHECK(p.port->read(10, 0).empty());
        p.port->write(bytesOf("xy"), 2.0);
        REQUIRE(waitForBytes(*p.port, 2) == 2);
        CHECK(p.port->read(10, 0) == bytesOf("xy"));
    }
}

TEST_CASE("write counts what went out; a large write arrives whole")
{
    OpenPort p;
    Bytes big(20000);
    // Values wrap at 256, so i = 37 gives 259 - 256 = 3. As 7 is odd, all 256 byte values occur
    // before the pattern repeats, and a lost or shifted byte shows in the comparison.
    for (std::size_t i = 0; i < big.size(); ++i)
        big[i] = std::uint8_t(i * 7);
    std::size_t sent = 0;
    // The echo comes back while we write: read it on another thread so neither side stalls.
    auto echoed = std::async(std::launch::async, [&] {
        Bytes got;
        const auto start = std::chrono::steady_clock::now();
        // The time limit ends the loop if bytes are lost, so the case fails on a short result
        // instead of hanging.
        while (got.size() < big.size() && secondsSince(start) < 20) {
            const Bytes part = p.port->read(big.size() - got.size(), 0.2);
            got.insert(got.end(), part.begin(), part.end());
        }
        return got;
    });
    p.port->write(big.data(), big.size(), 20.0, &sent, nullptr);
    CHECK(sent == big.size());
    CHECK(echoed.get() == big);
}

TEST_CASE("cancelling from another thread")
{
    OpenPort p;
    SUBCASE("a pending read returns at once")
    {
        const auto start = std::chrono::steady_clock::now();
        auto reader = std::async(std::launch::async, [&] { return p.port->read(10, 30.0); });
        // Gives the reader time to block. If it has not started by then, the cancel still counts,
        // as the next subcase shows.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        p.port->cancelRead();
        CHECK(reader.get().empty());
        CHECK(secondsSince(start) < 10.0);
        // The port stays usable.
        p.port->write(bytesOf("ok"), 2.0);
        CHECK(waitForBytes(*p.port, 2) == 2);
        CHECK(p.port->read(2, 1.0) == bytesOf("ok"));
    }
    SUBCASE("a cancel that comes before the read cuts that read short")
    {
        // The cancel is kept for the next read, so one that lands just before a read begins is not
        // lost.
        p.port->cancelRead();
        const auto start = std::chrono::steady_clock::now();
        CHECK(p.port->read(10, 30.0).empty());
        CHECK(secondsSince(start) < 10.0);
    }
    SUBCASE("a wait returns at once")
    {
        const auto start = std::chrono::steady_clock::now();
        auto waiter = std::async(std::launch::async, [&] { p.port->waitCancellable(30.0); });
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        p.port->cancelRead();
        waiter.get();
        CHECK(secondsSince(start) < 10.0);
    }
    SUBCASE("a stopped writer fails with what was sent, and a stale cancel does not fail the next write")
    {
        // Set before the write begins, so the write fails with none of its 4 bytes sent.
        std::atomic<bool> stop{true};
        std::size_t sent = 0;
        const Bytes data = bytesOf("data");
        CHECK_THROWS_WITH_AS(p.port->write(data.data(), data.size(), 2.0, &sent, &stop),
                             "Write cancelled; 0 of 4 bytes were sent", PortError);
        // No write is pending here. Unlike a read cancel, this one must not carry over: with stop
        // cleared, the next write sends all 4 bytes.
        p.port->cancelWrite();
        stop = false;
        CHECK_NOTHROW(p.port->write(data.data(), data.size(), 2.0, &sent, &stop));
        CHECK(sent == 4);
    }
}

TEST_CASE("waiting for bytes: wakes when they come, false when the time runs out or on a cancel")
{
    OpenPort p;
    // Leftover bytes, such as the unread echo of "data" from the case above under Wine, would make
    // the waits return true at once.
    drain(*p.port);
    SUBCASE("bytes arrive while it waits")
    {
        auto waiter = std::async(std::launch::async, [&] { return p.port->waitForBytes(30.0); });
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        // Started after the pause, so it times only the way from the write to the wake-up.
        const auto start = std::chrono::steady_clock::now();
        p.port->write(bytesOf("x"), 2.0);
        CHECK(waiter.get());
        CHECK(secondsSince(start) < 10.0);
        CHECK(p.port->read(1, 1.0) == bytesOf("x"));
    }
    SUBCASE("bytes already waiting")
    {
        p.port->write(bytesOf("xy"), 2.0);
        REQUIRE(waitForBytes(*p.port, 2) == 2);
        // With a zero timeout this is a plain check of whether bytes are there.
        CHECK(p.port->waitForBytes(0));
        CHECK(p.port->read(2, 1.0) == bytesOf("xy"));
    }
    SUBCASE("nothing comes")
    {
        const auto start = std::chrono::steady_clock::now();
        CHECK_FALSE(p.port->waitForBytes(0.4));
        CHECK(secondsSince(start) >= 0.3);
    }
    SUBCASE("a cancel from another thread")
    {
        const auto start = std::chrono::steady_clock::now();
        auto waiter = std::async(std::launch::async, [&] { return p.port->waitForBytes(30.0); });
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        p.port->cancelRead();
        // A cancel must give false, since true tells the caller that the port has something to
        // report.
        CHECK_FALSE(waiter.get());
        CHECK(secondsSince(start) < 10.0);
    }
}

// Runs on its own: under Wine the device of a whole test run is gone after it.
TEST_CASE("vanish: the device hanging up is a DeviceGone failure")
{
    OpenPort p;
    // The echo device closes its master on this text without sending it back.
    p.port->write(bytesOf(HANGUP), 2.0);
    const auto start = std::chrono::steady_clock::now();
    bool gone = false;
    // The hang-up takes a moment, and reads before it may just come back empty, so the loop
    // retries for up to 10 s.
    while (!gone && secondsSince(start) < 10) {
        try {
            p.port->read(16, 0.2);
        } catch (const DeviceGone &) {
            gone = true;
        }
    }
    CHECK(gone);
    // The failure lasts: later calls report the lost device too, not 0 bytes.
    CHECK_THROWS_AS(p.port->bytesWaiting(), DeviceGone);
    // Closing must still work after the device is gone; an exception here would fail the case.
    p.port->close();
}
