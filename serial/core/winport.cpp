// serial/core/winport.cpp — the core's Win32 backend.
//
// Reads: one overlapped ReadFile for up to n bytes, with COMMTIMEOUTS set to a total timeout only
// (no interval, no multiplier). The driver then completes the read when n bytes are there or when the
// timeout is over, with what arrived: the very contract of Port::read. A timeout of 0 is MAXDWORD as
// interval timeout, which returns at once. The thread waits on the read's event and on the cancel
// event; a cancel stops the read with CancelIoEx and keeps what it had already taken.
//
// Writes are overlapped as well and bounded by our own wait, not by COMMTIMEOUTS, so a cancel or the
// bound cuts them short at once and the bytes that went out are known.
//
// A change of the input lines is waited for with WaitCommEvent, whose mask is set once at open so
// that the driver keeps a change that comes while nobody waits: the next wait then returns at once.
#include "serial/core/winport.h"

#include <algorithm>
#include <cmath>

namespace serialcore
{
namespace
{

const DWORD INPUT_QUEUE = 64 * 1024;
const DWORD OUTPUT_QUEUE = 16 * 1024;
// A read whose timeout the driver does not end is cancelled this long after it should have ended.
const DWORD READ_GRACE_MS = 2000;

DWORD toMilliseconds(double seconds)
{
    if (!(seconds > 0))
        return 0;
    const double ms = std::ceil(seconds * 1000.0);
    return ms >= double(MAXDWORD - READ_GRACE_MS) ? MAXDWORD - READ_GRACE_MS : DWORD(ms);
}

std::wstring wide(const std::string &utf8)
{
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring out(std::size_t(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), &out[0], length);
    return out;
}

HANDLE makeEvent(bool manualReset)
{
    const HANDLE event = CreateEventW(nullptr, manualReset, FALSE, nullptr);
    if (!event)
        throw PortError("Could not create an event: " + systemMessage(GetLastError()), int(GetLastError()));
    return event;
}

// The failure of a call on an open port: the device's disappearance or any other refusal.
[[noreturn]] void fail(const std::string &what, DWORD error)
{
    const std::string text = what + ": " + systemMessage(error);
    if (meansDeviceGone(error))
        throw DeviceGone(text + " (device disconnected?)", int(error));
    throw PortError(text, int(error));
}

BOOL WINAPI escape(HANDLE handle, DWORD function)
{
    return EscapeCommFunction(handle, function);
}

} // namespace

const Win32Calls &systemCalls()
{
    static const Win32Calls calls = {GetCommState, SetCommState,  GetCommModemStatus,
                                     escape,       SetCommBreak,  ClearCommBreak,
                                     SetCommMask,  WaitCommEvent, CancelIoEx};
    return calls;
}

std::string deviceNameFor(const std::string &name)
{
    if (name.size() > 3 && (name[0] == 'C' || name[0] == 'c') && (name[1] == 'O' || name[1] == 'o') &&
        (name[2] == 'M' || name[2] == 'm') &&
        std::all_of(name.begin() + 3, name.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return "\\\\.\\" + name;
    return name;
}

DCB dcbFor(const LineSettings &s, DCB dcb, bool dtrOn, bool rtsOn)
{
    dcb.DCBlength = sizeof dcb;
    dcb.BaudRate = DWORD(s.baud);
    dcb.ByteSize = BYTE(s.dataBits);
    switch (s.parity) {
    case 'E':
        dcb.Parity = EVENPARITY;
        break;
    case 'O':
        dcb.Parity = ODDPARITY;
        break;
    case 'M':
        dcb.Parity = MARKPARITY;
        break;
    case 'S':
        dcb.Parity = SPACEPARITY;
        break;
    default:
        dcb.Parity = NOPARITY;
    }
    dcb.fParity = s.parity != 'N';
    dcb.StopBits = s.stopBits == 2 ? TWOSTOPBITS : s.stopBits == 1.5 ? ONE5STOPBITS : ONESTOPBIT;
    // Bytes pass as they are: no error replacement, no NUL stripping, no abort on a line error.
    dcb.fBinary = TRUE;
    dcb.fErrorChar = FALSE;
    dcb.fNull = FALSE;
    dcb.fAbortOnError = FALSE;
    dcb.fOutxDsrFlow = FALSE;
    dcb.fDsrSensitivity = FALSE;
    dcb.fDtrControl = dtrOn ? DTR_CONTROL_ENABLE : DTR_CONTROL_DISABLE;
    dcb.fOutxCtsFlow = s.rtsCts;
    dcb.fRtsControl = s.rtsCts ? RTS_CONTROL_HANDSHAKE : rtsOn ? RTS_CONTROL_ENABLE : RTS_CONTROL_DISABLE;
    dcb.fOutX = s.xonXoff;
    dcb.fInX = s.xonXoff;
    dcb.fTXContinueOnXoff = TRUE;
    dcb.XonChar = 0x11;
    dcb.XoffChar = 0x13;
    dcb.XonLim = WORD(INPUT_QUEUE / 4);
    dcb.XoffLim = WORD(INPUT_QUEUE / 4);
    return dcb;
}

int inputLinesOf(DWORD status)
{
    int mask = 0;
    if (status & MS_CTS_ON)
        mask |= LINE_CTS;
    if (status & MS_DSR_ON)
        mask |= LINE_DSR;
    if (status & MS_RLSD_ON)
        mask |= LINE_DCD;
    if (status & MS_RING_ON)
        mask |= LINE_RI;
    return mask;
}

bool meansDeviceGone(DWORD error)
{
    switch (error) {
    case ERROR_ACCESS_DENIED: // a USB adapter pulled out
    case ERROR_BAD_COMMAND:   // the driver no longer knows the handle's device
    case ERROR_DEVICE_NOT_CONNECTED:
    case ERROR_DEVICE_REMOVED:
    case ERROR_GEN_FAILURE:
    case ERROR_INVALID_HANDLE:
    case ERROR_NOT_READY: // Wine, once a pseudo-terminal's other end is closed
    case ERROR_BROKEN_PIPE:
    case ERROR_HANDLE_EOF:
        return true;
    default:
        return false;
    }
}

std::string systemMessage(DWORD error)
{
    char *text = nullptr;
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                            FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, error, 0, reinterpret_cast<char *>(&text), 0, nullptr);
    std::string message = length && text ? std::string(text, length) : std::string("unknown error");
    LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
        message.pop_back();
    return "[Error " + std::to_string(error) + "] " + message;
}

WinPort::WinPort(const Win32Calls &calls)
    : _calls(calls), _readCancel(makeEvent(false)), _writeCancel(makeEvent(false)),
      _readDone(makeEvent(true)), _writeDone(makeEvent(true)), _changeDone(makeEvent(true))
{
}

WinPort::~WinPort()
{
    close();
    for (HANDLE event : {_readCancel, _writeCancel, _readDone, _writeDone, _changeDone})
        CloseHandle(event);
}

HANDLE WinPort::handleOrThrow() const
{
    const HANDLE handle = _handle;
    if (handle == INVALID_HANDLE_VALUE)
        throw notOpen();
    return handle;
}

void WinPort::applyTo(HANDLE handle, const LineSettings &settings)
{
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    if (!_calls.getCommState(handle, &dcb))
        fail("Could not read the line settings", GetLastError());
    DCB wanted = dcbFor(settings, dcb, _dtr, _rts);
    if (!_calls.setCommState(handle, &wanted))
        fail("Could not apply the line settings", GetLastError());
    _rtsCts = settings.rtsCts;
}

void WinPort::apply(const LineSettings &settings)
{
    const HANDLE handle = _handle;
    if (handle != INVALID_HANDLE_VALUE)
        applyTo(handle, settings);
}

void WinPort::open(const std::string &name, const LineSettings &settings)
{
    const auto failed = [&name](const std::string &why, DWORD code) {
        return PortError("could not open port " + name + ": " + why, int(code));
    };
    // Share mode 0: nobody else may open the port while we hold it.
    const HANDLE handle = CreateFileW(wide(deviceNameFor(name)).c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        throw failed(systemMessage(error) + ": '" + name + "'", error);
    }
    try {
        SetupComm(handle, INPUT_QUEUE, OUTPUT_QUEUE); // a hint; drivers may keep their own sizes
        _dtr = true;
        _rts = true;
        applyTo(handle, settings);
        _readTimeoutMs = MAXDWORD - 1;
        setReadTimeout(handle, 0);
        // A driver without modem lines may refuse: its waitChange() then fails and the lines are read
        // on a period.
        _calls.setCommMask(handle, EV_CTS | EV_DSR | EV_RLSD | EV_RING);
    } catch (const PortError &e) {
        CloseHandle(handle);
        throw failed(e.what(), DWORD(e.code()));
    }
    ResetEvent(_readCancel);
    ResetEvent(_writeCancel);
    _handle = handle;
}

void WinPort::close()
{
    const HANDLE handle = _handle.exchange(INVALID_HANDLE_VALUE);
    if (handle == INVALID_HANDLE_VALUE)
        return;
    CloseHandle(handle);
    ResetEvent(_readCancel);
    ResetEvent(_writeCancel);
}

void WinPort::setReadTimeout(HANDLE handle, DWORD ms)
{
    if (ms == _readTimeoutMs)
        return;
    COMMTIMEOUTS timeouts{};
    if (ms == 0)
        timeouts.ReadIntervalTimeout = MAXDWORD; // what is there, at once
    else
        timeouts.ReadTotalTimeoutConstant = ms;
    if (!SetCommTimeouts(handle, &timeouts))
        fail("Could not set the read timeout", GetLastError());
    _readTimeoutMs = ms;
}

int WinPort::bytesWaiting()
{
    const HANDLE handle = handleOrThrow();
    DWORD errors = 0;
    COMSTAT status{};
    if (!ClearCommError(handle, &errors, &status))
        fail("Could not count waiting bytes", GetLastError());
    return int(status.cbInQue);
}

std::size_t WinPort::read(std::uint8_t *buffer, std::size_t n, double timeout)
{
    const HANDLE handle = handleOrThrow();
    if (n == 0)
        return 0;
    const DWORD ms = toMilliseconds(timeout);
    setReadTimeout(handle, ms);
    OVERLAPPED overlapped{};
    overlapped.hEvent = _readDone;
    ResetEvent(_readDone);
    const DWORD size = DWORD(std::min<std::size_t>(n, MAXDWORD));
    if (!ReadFile(handle, buffer, size, nullptr, &overlapped) && GetLastError() != ERROR_IO_PENDING)
        fail("read failed", GetLastError());
    const HANDLE waits[2] = {_readDone, _readCancel};
    if (WaitForMultipleObjects(2, waits, FALSE, ms + READ_GRACE_MS) != WAIT_OBJECT_0)
        CancelIoEx(handle, &overlapped);
    DWORD got = 0;
    if (!GetOverlappedResult(handle, &overlapped, &got, TRUE)) {
        const DWORD error = GetLastError();
        // Wine ends a read that timed out empty with ERROR_TIMEOUT; a cancelled one is aborted.
        if (error != ERROR_OPERATION_ABORTED && error != ERROR_TIMEOUT && got == 0)
            fail("read failed", error);
    }
    return got;
}

void WinPort::waitCancellable(double seconds)
{
    if (!(seconds > 0))
        return;
    WaitForSingleObject(_readCancel, toMilliseconds(seconds));
}

// The driver's queue is looked at each millisecond: a comm-event wait would need the handle's one
// event mask, which the wait for modem-line changes holds.
bool WinPort::waitForBytes(double seconds)
{
    const ULONGLONG end = GetTickCount64() + toMilliseconds(seconds);
    for (;;) {
        if (bytesWaiting() > 0)
            return true;
        const ULONGLONG now = GetTickCount64();
        if (now >= end || WaitForSingleObject(_readCancel, 1) == WAIT_OBJECT_0)
            return false;
    }
}

// One overlapped write, waited for up to waitMs; cancelled when the wait ends first. Returns the bytes
// that went out.
std::size_t WinPort::writeSome(HANDLE handle, const std::uint8_t *bytes, std::size_t n, DWORD waitMs,
                               bool &cancelled)
{
    OVERLAPPED overlapped{};
    overlapped.hEvent = _writeDone;
    ResetEvent(_writeDone);
    const DWORD size = DWORD(std::min<std::size_t>(n, MAXDWORD));
    if (!WriteFile(handle, bytes, size, nullptr, &overlapped) && GetLastError() != ERROR_IO_PENDING)
        fail("write failed", GetLastError());
    const HANDLE waits[2] = {_writeDone, _writeCancel};
    const DWORD woke = WaitForMultipleObjects(2, waits, FALSE, waitMs);
    cancelled = woke == WAIT_OBJECT_0 + 1;
    if (woke != WAIT_OBJECT_0)
        CancelIoEx(handle, &overlapped);
    DWORD done = 0;
    if (!GetOverlappedResult(handle, &overlapped, &done, TRUE) && GetLastError() != ERROR_OPERATION_ABORTED)
        fail("write failed", GetLastError());
    return done;
}

void WinPort::write(const std::uint8_t *bytes, std::size_t n, double timeout, std::size_t *sent,
                    const std::atomic<bool> *stop)
{
    const HANDLE handle = handleOrThrow();
    if (n == 0)
        return;
    ResetEvent(_writeCancel); // a cancel that found no write pending must not fail this one
    const DWORD start = GetTickCount();
    const DWORD bound = toMilliseconds(timeout);
    std::size_t done = 0;
    if (stop && *stop)
        throw PortError("Write cancelled; " + bytesSentText(done, n));
    while (done < n) {
        const DWORD spent = GetTickCount() - start;
        if (spent >= bound)
            throw PortError("Write timeout: timed out after " + secondsText(timeout) + " s; " +
                            bytesSentText(done, n));
        bool cancelled = false;
        try {
            done += writeSome(handle, bytes + done, n - done, bound - spent, cancelled);
        } catch (const PortError &e) {
            throw PortError(std::string(e.what()) + "; " + bytesSentText(done, n), e.code());
        }
        if (sent)
            *sent = done;
        if (cancelled)
            throw PortError("Write cancelled; " + bytesSentText(done, n));
    }
}

std::size_t WinPort::writeAvailable(const std::uint8_t *bytes, std::size_t n)
{
    const HANDLE handle = handleOrThrow();
    if (n == 0)
        return 0;
    bool cancelled = false;
    return writeSome(handle, bytes, n, 0, cancelled);
}

void WinPort::cancelRead()
{
    SetEvent(_readCancel);
}

void WinPort::cancelWrite()
{
    SetEvent(_writeCancel);
}

int WinPort::lines()
{
    const HANDLE handle = _handle;
    DWORD status = 0;
    if (handle == INVALID_HANDLE_VALUE || !_calls.getCommModemStatus(handle, &status))
        return -1;
    // The outputs cannot be read back from a Windows driver; they are what we last set.
    return inputLinesOf(status) | (_dtr ? int(LINE_DTR) : 0) | (_rts && !_rtsCts ? int(LINE_RTS) : 0);
}

// The wait is alertable: the ThreadWake of the waiting thread ends it with an APC, and the pending
// WaitCommEvent is then cancelled, as a signal ends TIOCMIWAIT on POSIX.
bool WinPort::waitChange()
{
    const HANDLE handle = _handle;
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    OVERLAPPED overlapped{};
    overlapped.hEvent = _changeDone;
    ResetEvent(_changeDone);
    DWORD events = 0;
    if (_calls.waitCommEvent(handle, &events, &overlapped))
        return true;
    if (GetLastError() != ERROR_IO_PENDING)
        return false;
    if (WaitForSingleObjectEx(_changeDone, INFINITE, TRUE) != WAIT_OBJECT_0)
        _calls.cancelIo(handle, &overlapped);
    DWORD ignored = 0;
    // Not alertable: the wait must not end before the driver has let go of `overlapped`.
    if (GetOverlappedResult(handle, &overlapped, &ignored, TRUE))
        return true;
    return GetLastError() == ERROR_OPERATION_ABORTED;
}

bool WinPort::setLines(unsigned mask, bool on)
{
    const HANDLE handle = _handle;
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    bool ok = true;
    if (mask & LINE_DTR) {
        ok = _calls.escapeCommFunction(handle, on ? SETDTR : CLRDTR) && ok;
        if (ok)
            _dtr = on;
    }
    if (mask & LINE_RTS) {
        // Under RTS/CTS the driver owns RTS.
        const bool done = !_rtsCts && _calls.escapeCommFunction(handle, on ? SETRTS : CLRRTS);
        if (done)
            _rts = on;
        ok = done && ok;
    }
    return ok;
}

bool WinPort::setBreak(bool on)
{
    const HANDLE handle = _handle;
    return handle != INVALID_HANDLE_VALUE &&
           (on ? _calls.setCommBreak(handle) : _calls.clearCommBreak(handle));
}

std::unique_ptr<Port> makeSystemPort()
{
    return std::make_unique<WinPort>();
}

} // namespace serialcore
