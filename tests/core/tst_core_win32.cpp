// tests/core/tst_core_win32.cpp — what only the Win32 backend does. A pseudo-terminal under Wine has
// no modem lines, no break and no baud rate, so those are checked at the Win32 call boundary: the
// port opens the real COM port, but its settings, line and break calls go to a recording fake, which
// also plays the driver's report of a line change.
#define DOCTEST_CONFIG_IMPLEMENT_WITH_MAIN
#include "serial/core/threadwake.h"
#include "serial/core/winport.h"
#include "serial/core/winportaccess.h"
#include "serial/core/winportlist.h"
#include "tests/core/testdevice.h"

#include <doctest/doctest.h>

#include <atomic>
#include <thread>
#include <vector>

using serialcore::WinPort;

namespace
{

// What the fake saw, and what it answers.
struct Recorded {
    std::vector<DCB> states;
    std::vector<DWORD> escapes;
    std::vector<bool> breaks;
    DWORD modemStatus = 0;
    bool refuse = false;
    DWORD commMask = 0;
    bool waitRefused = false;
    int cancels = 0;
};
Recorded recorded;
// The change wait the fake holds pending; the waiting thread and the test both reach it.
std::atomic<OVERLAPPED *> pendingWait{nullptr};

BOOL WINAPI fakeGetCommState(HANDLE, LPDCB dcb)
{
    *dcb = DCB{};
    dcb->DCBlength = sizeof *dcb;
    return TRUE;
}
BOOL WINAPI fakeSetCommState(HANDLE, LPDCB dcb)
{
    recorded.states.push_back(*dcb);
    return !recorded.refuse;
}
BOOL WINAPI fakeModemStatus(HANDLE, LPDWORD status)
{
    *status = recorded.modemStatus;
    return !recorded.refuse;
}
BOOL WINAPI fakeEscape(HANDLE, DWORD function)
{
    recorded.escapes.push_back(function);
    return !recorded.refuse;
}
BOOL WINAPI fakeSetBreak(HANDLE)
{
    recorded.breaks.push_back(true);
    return TRUE;
}
BOOL WINAPI fakeClearBreak(HANDLE)
{
    recorded.breaks.push_back(false);
    return TRUE;
}

BOOL WINAPI fakeSetCommMask(HANDLE, DWORD mask)
{
    recorded.commMask = mask;
    return TRUE;
}

// Status codes of an overlapped operation, as the driver leaves them in OVERLAPPED::Internal.
const ULONG_PTR STATUS_PENDING_CODE = 0x103;
const ULONG_PTR STATUS_ACCESS_DENIED_CODE = 0xC0000022;
const ULONG_PTR STATUS_CANCELLED_CODE = 0xC0000120;

BOOL WINAPI fakeWaitCommEvent(HANDLE, LPDWORD, LPOVERLAPPED overlapped)
{
    if (recorded.waitRefused) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    overlapped->Internal = STATUS_PENDING_CODE;
    pendingWait = overlapped;
    SetLastError(ERROR_IO_PENDING);
    return FALSE;
}

// Completes the pending wait as the driver would, with `status`.
void endPendingWait(ULONG_PTR status)
{
    OVERLAPPED *overlapped = pendingWait.exchange(nullptr);
    if (!overlapped)
        return;
    overlapped->Internal = status;
    SetEvent(overlapped->hEvent);
}

BOOL WINAPI fakeCancelIo(HANDLE, LPOVERLAPPED)
{
    ++recorded.cancels;
    endPendingWait(STATUS_CANCELLED_CODE);
    return TRUE;
}

const serialcore::Win32Calls fakeCalls = {fakeGetCommState, fakeSetCommState,  fakeModemStatus,
                                          fakeEscape,       fakeSetBreak,      fakeClearBreak,
                                          fakeSetCommMask,  fakeWaitCommEvent, fakeCancelIo};

struct FakedPort {
    TestDevice device;
    WinPort port{fakeCalls};
    FakedPort()
    {
        recorded = Recorded();
        pendingWait = nullptr;
        port.open(device.portName(), LineSettings());
    }
};

} // namespace

TEST_CASE("settings reach the driver as a DCB")
{
    struct Row {
        LineSettings settings;
        BYTE parity, stopBits;
    };
    const Row rows[] = {
        {{9600, 8, 'N', 1, false, false}, NOPARITY, ONESTOPBIT},
        {{123457, 7, 'E', 2, false, false}, EVENPARITY, TWOSTOPBITS},
        {{300, 6, 'O', 1, false, false}, ODDPARITY, ONESTOPBIT},
        {{1000000, 5, 'M', 1.5, true, false}, MARKPARITY, ONE5STOPBITS},
        {{57600, 8, 'S', 1, false, true}, SPACEPARITY, ONESTOPBIT},
    };
    FakedPort p;
    for (const Row &row : rows) {
        CAPTURE(row.settings.baud);
        p.port.apply(row.settings);
        const DCB dcb = recorded.states.back();
        CHECK(dcb.BaudRate == DWORD(row.settings.baud));
        CHECK(int(dcb.ByteSize) == row.settings.dataBits);
        CHECK(dcb.Parity == row.parity);
        CHECK(bool(dcb.fParity) == (row.settings.parity != 'N'));
        CHECK(dcb.StopBits == row.stopBits);
        CHECK(bool(dcb.fOutxCtsFlow) == row.settings.rtsCts);
        CHECK(DWORD(dcb.fRtsControl) ==
              DWORD(row.settings.rtsCts ? RTS_CONTROL_HANDSHAKE : RTS_CONTROL_ENABLE));
        CHECK(bool(dcb.fOutX) == row.settings.xonXoff);
        CHECK(bool(dcb.fInX) == row.settings.xonXoff);
        CHECK(bool(dcb.fBinary));
        CHECK(!bool(dcb.fAbortOnError));
    }
}

TEST_CASE("a refused setting is a failure with the system's message")
{
    FakedPort p;
    recorded.refuse = true;
    SetLastError(ERROR_INVALID_PARAMETER);
    CHECK_THROWS_WITH_AS(p.port.apply(LineSettings{12345, 8, 'N', 1, false, false}),
                         doctest::Contains("Could not apply the line settings: [Error 87]"),
                         serialcore::PortError);
}

TEST_CASE("modem lines and break go through the Win32 calls")
{
    FakedPort p;
    recorded.modemStatus = MS_CTS_ON | MS_RLSD_ON;
    CHECK(p.port.lines() == int(LINE_DTR | LINE_RTS | LINE_CTS | LINE_DCD));
    recorded.modemStatus = MS_DSR_ON | MS_RING_ON;
    CHECK(p.port.setLines(LINE_DTR, false));
    CHECK(p.port.lines() == int(LINE_RTS | LINE_DSR | LINE_RI));
    CHECK(p.port.setLines(LINE_DTR | LINE_RTS, true));
    CHECK(recorded.escapes == std::vector<DWORD>{CLRDTR, SETDTR, SETRTS});

    SUBCASE("the lowered DTR stays low across a reconfiguration")
    {
        CHECK(p.port.setLines(LINE_DTR, false));
        p.port.apply(LineSettings{19200, 8, 'N', 1, false, false});
        CHECK(DWORD(recorded.states.back().fDtrControl) == DWORD(DTR_CONTROL_DISABLE));
    }
    SUBCASE("under RTS/CTS the driver owns RTS")
    {
        p.port.apply(LineSettings{19200, 8, 'N', 1, true, false});
        recorded.escapes.clear();
        CHECK(!p.port.setLines(LINE_RTS, false));
        CHECK(recorded.escapes.empty());
    }
    SUBCASE("break")
    {
        CHECK(p.port.setBreak(true));
        CHECK(p.port.setBreak(false));
        CHECK(recorded.breaks == std::vector<bool>{true, false});
    }
    SUBCASE("a driver that refuses")
    {
        recorded.refuse = true;
        CHECK(p.port.lines() == -1);
        CHECK(!p.port.setLines(LINE_DTR, true));
    }
    p.port.close();
    CHECK(p.port.lines() == -1);
    CHECK(!p.port.setBreak(true));
}

// Runs waitChange() on a thread of its own that holds a ThreadWake with `periodMs`, as the modem-line
// watch does; `during` runs once the wait is pending. The result, or "stuck" when the wait did not end.
std::string waitOnAThread(WinPort &port, int periodMs, void (*during)(serialcore::ThreadWake &))
{
    std::atomic<serialcore::ThreadWake *> wake{nullptr};
    std::atomic<int> result{-1};
    std::thread sleeper([&] {
        serialcore::ThreadWake own(periodMs);
        wake = &own;
        result = port.waitChange() ? 1 : 0;
        while (wake) // the other thread may still be waking us
            Sleep(1);
    });
    for (int i = 0; i < 5000 && (!pendingWait || !wake) && result < 0; ++i)
        Sleep(1);
    if (pendingWait && wake)
        during(*wake);
    for (int i = 0; i < 5000 && result < 0; ++i)
        Sleep(1);
    const int ended = result;
    endPendingWait(0); // frees a stuck sleeper
    wake = nullptr;
    sleeper.join();
    return ended < 0 ? "stuck" : ended ? "true" : "false";
}

TEST_CASE("waiting for a line change: the driver's report, a wake and the period end it")
{
    FakedPort p;
    CHECK(recorded.commMask == DWORD(EV_CTS | EV_DSR | EV_RLSD | EV_RING));

    SUBCASE("the driver reports a change")
    {
        CHECK(waitOnAThread(p.port, 3600 * 1000, [](serialcore::ThreadWake &) { endPendingWait(0); }) ==
              "true");
        CHECK(recorded.cancels == 0);
    }
    SUBCASE("a wake from another thread cancels the pending wait")
    {
        CHECK(waitOnAThread(p.port, 3600 * 1000, [](serialcore::ThreadWake &w) { w.wake(); }) == "true");
        CHECK(recorded.cancels == 1);
    }
    SUBCASE("the periodic wake")
    {
        CHECK(waitOnAThread(p.port, 20, [](serialcore::ThreadWake &) {}) == "true");
        CHECK(recorded.cancels == 1);
    }
    SUBCASE("the wait fails: the device has gone")
    {
        CHECK(waitOnAThread(p.port, 3600 * 1000, [](serialcore::ThreadWake &) {
                  endPendingWait(STATUS_ACCESS_DENIED_CODE);
              }) == "false");
    }
    SUBCASE("a driver that cannot wait for changes")
    {
        recorded.waitRefused = true;
        CHECK(!p.port.waitChange());
    }
    SUBCASE("a closed port")
    {
        p.port.close();
        CHECK(!p.port.waitChange());
    }
}

// Wine's driver has no modem lines on a pseudo-terminal: the wait is refused, or it pends until a wake
// ends it. Either way the watch is not stuck.
TEST_CASE("waiting for a line change on the mapped port ends")
{
    TestDevice device;
    WinPort port;
    port.open(device.portName(), LineSettings());
    std::atomic<serialcore::ThreadWake *> wake{nullptr};
    std::atomic<bool> ended{false};
    std::thread sleeper([&] {
        serialcore::ThreadWake own(3600 * 1000);
        wake = &own;
        port.waitChange();
        ended = true;
        while (wake)
            Sleep(1);
    });
    for (int i = 0; i < 5000 && !ended; ++i) {
        if (i >= 200 && wake) // a pending wait by now
            wake.load()->wake();
        Sleep(1);
    }
    CHECK(ended);
    if (!ended)
        port.close(); // ends the pending wait, so that the test fails instead of hanging
    wake = nullptr;
    sleeper.join();
}

TEST_CASE("port names")
{
    CHECK(serialcore::deviceNameFor("COM3") == "\\\\.\\COM3");
    CHECK(serialcore::deviceNameFor("com12") == "\\\\.\\com12");
    CHECK(serialcore::deviceNameFor("\\\\.\\COM12") == "\\\\.\\COM12");
    CHECK(serialcore::deviceNameFor("COM") == "COM");
    CHECK(serialcore::deviceNameFor("COMx1") == "COMx1");

    // The mapped port opens by either name.
    TestDevice device;
    for (const std::string &name : {device.portName(), "\\\\.\\" + device.portName()}) {
        CAPTURE(name);
        WinPort port;
        port.open(name, LineSettings());
        CHECK(port.isOpen());
    }
}

TEST_CASE("the listing shows the mapped port")
{
    TestDevice device;
    const auto ports = serialcore::listWindowsPorts();
    bool found = false;
    for (const auto &port : ports) {
        found = found || port.device == device.portName();
        CHECK(!port.description.empty());
        CHECK(!port.hwid.empty());
    }
    CHECK(found);
}

TEST_CASE("presence, the busy probe and the hint for a refused open")
{
    TestDevice device;
    const std::string name = device.portName();
    for (const std::string &present : {name, "\\\\.\\" + name, std::string("com") + name.substr(3)}) {
        CAPTURE(present);
        CHECK(serialcore::isComPortPresent(present));
    }
    CHECK_FALSE(serialcore::isComPortPresent("COM199"));
    CHECK_FALSE(serialcore::isComPortPresent(""));

    // Wine lets a second program open a held COM port, so "held elsewhere" is not seen here.
    CHECK_FALSE(serialcore::isComPortInUse(name));
    CHECK(serialcore::isComPortInUse("COM199"));
    CHECK(serialcore::isComPortInUse(""));
    WinPort port; // the probe left nothing open behind it
    port.open(name, LineSettings());
    CHECK(port.isOpen());

    CHECK(serialcore::openRefusalHint(ERROR_ACCESS_DENIED, "COM3") ==
          "COM3 is open in another program: close it there, then open it here.");
    CHECK(serialcore::openRefusalHint(ERROR_FILE_NOT_FOUND, "COM3").empty());
}
