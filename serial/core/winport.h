// serial/core/winport.h — the core's Win32 backend: a COM port over overlapped I/O. The handful of
// calls that talk to the UART's settings and lines go through Win32Calls, so a test can see exactly
// what reaches the driver (a pseudo-terminal under Wine has no modem lines, break or baud rate) and
// play the driver's report of a line change.
#pragma once

#include "serial/core/port.h"

#include <windows.h>

namespace serialcore
{

struct Win32Calls {
    BOOL(WINAPI *getCommState)(HANDLE, LPDCB);
    BOOL(WINAPI *setCommState)(HANDLE, LPDCB);
    BOOL(WINAPI *getCommModemStatus)(HANDLE, LPDWORD);
    BOOL(WINAPI *escapeCommFunction)(HANDLE, DWORD);
    BOOL(WINAPI *setCommBreak)(HANDLE);
    BOOL(WINAPI *clearCommBreak)(HANDLE);
    BOOL(WINAPI *setCommMask)(HANDLE, DWORD);
    BOOL(WINAPI *waitCommEvent)(HANDLE, LPDWORD, LPOVERLAPPED);
    BOOL(WINAPI *cancelIo)(HANDLE, LPOVERLAPPED);
};

// The system's own functions.
const Win32Calls &systemCalls();

// "COM3" -> "\\.\COM3" (the only form that reaches COM10 and above); other names pass unchanged.
std::string deviceNameFor(const std::string &name);
// `base` with these settings; DTR and RTS stay as given unless RTS/CTS hands RTS to the driver.
DCB dcbFor(const LineSettings &settings, DCB base, bool dtrOn, bool rtsOn);
// The input lines of a GetCommModemStatus mask as ModemLine bits.
int inputLinesOf(DWORD modemStatus);
// Whether a failed call's error means the device is gone (unplugged, or its other end closed).
bool meansDeviceGone(DWORD error);
// "[Error 5] Access is denied."
std::string systemMessage(DWORD error);

class WinPort : public Port
{
public:
    explicit WinPort(const Win32Calls &calls = systemCalls());
    ~WinPort() override;
    WinPort(const WinPort &) = delete;
    WinPort &operator=(const WinPort &) = delete;

    void open(const std::string &name, const LineSettings &settings) override;
    void close() override;
    bool isOpen() const override { return _handle.load() != INVALID_HANDLE_VALUE; }
    void apply(const LineSettings &settings) override;
    int bytesWaiting() override;
    std::size_t read(std::uint8_t *buffer, std::size_t n, double timeout) override;
    void waitCancellable(double seconds) override;
    bool waitForBytes(double seconds) override;
    void write(const std::uint8_t *bytes, std::size_t n, double timeout, std::size_t *sent,
               const std::atomic<bool> *stop) override;
    std::size_t writeAvailable(const std::uint8_t *bytes, std::size_t n) override;
    void cancelRead() override;
    void cancelWrite() override;
    int lines() override;
    bool waitChange() override;
    bool setLines(unsigned mask, bool on) override;
    bool setBreak(bool on) override;

private:
    void applyTo(HANDLE handle, const LineSettings &settings);
    void setReadTimeout(HANDLE handle, DWORD ms);
    HANDLE handleOrThrow() const;
    std::size_t writeSome(HANDLE handle, const std::uint8_t *bytes, std::size_t n, DWORD waitMs,
                          bool &cancelled);

    const Win32Calls &_calls;
    std::atomic<HANDLE> _handle{INVALID_HANDLE_VALUE};
    // Auto-reset: a cancel stays set until the read, wait or write it was meant for takes it.
    HANDLE _readCancel;
    HANDLE _writeCancel;
    HANDLE _readDone;
    HANDLE _writeDone;
    HANDLE _changeDone;
    DWORD _readTimeoutMs = MAXDWORD - 1; // none applied yet
    std::atomic<bool> _dtr{true};
    std::atomic<bool> _rts{true};
    std::atomic<bool> _rtsCts{false};
};

} // namespace serialcore
