// serial/core/port.h — one serial port, without Qt: the interface both backends (POSIX termios and
// Win32) implement. The receiver thread reads and asks for waiting bytes while another thread writes,
// reconfigures, cancels and closes; every call may come from any thread while the port is open.
#pragma once

#include "serial/core/lineconfig.h"
#include "serial/core/porterror.h"
#include "serial/modemlines.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace serialcore
{

using Bytes = std::vector<std::uint8_t>;

class Port : public ModemLines
{
public:
    // Opens `name` (a UTF-8 path, or "COM3" and "\\.\COM12" on Windows) for this process alone and
    // applies `settings`. PortError "could not open port NAME: <why>" with the system's code.
    virtual void open(const std::string &name, const LineSettings &settings) = 0;
    // The receiver is joined before this: a read still pending would see its handle closed.
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // Applies new settings to the open device (nothing when closed); PortError when it refuses.
    virtual void apply(const LineSettings &settings) = 0;

    // Bytes received and not yet read; DeviceGone when the device went away.
    virtual int bytesWaiting() = 0;
    // Up to n bytes: at once when n are there, else after `timeout` seconds with what arrived.
    // Returns early (possibly 0) when cancelled. DeviceGone when the device went away; bytes already
    // taken are returned first and the failure shows at the next call.
    virtual std::size_t read(std::uint8_t *buffer, std::size_t n, double timeout) = 0;
    // Sleeps up to `seconds`, returning early when cancelRead() is called.
    virtual void waitCancellable(double seconds) = 0;
    // Sleeps up to `seconds` until a byte is waiting (or the device is gone, which bytesWaiting() then
    // reports); true when it woke for the port, false when the time ran out or on cancelRead().
    virtual bool waitForBytes(double seconds) = 0;
    // Writes all bytes within `timeout` seconds or throws ("Write timeout", "Write cancelled",
    // DeviceGone). `sent` counts the bytes that went out, also when it throws. A writer cancelled from
    // another thread passes `stop`, which its canceller sets before cancelWrite().
    virtual void write(const std::uint8_t *bytes, std::size_t n, double timeout, std::size_t *sent,
                       const std::atomic<bool> *stop) = 0;
    // Writes what the device takes at once, without waiting; returns how many bytes that was.
    virtual std::size_t writeAvailable(const std::uint8_t *bytes, std::size_t n) = 0;
    // A cancel that finds nothing pending cuts the next read or wait short instead, so a stop issued
    // just before the receiver enters its read is not lost. write() forgets earlier cancels.
    virtual void cancelRead() = 0;
    virtual void cancelWrite() = 0;
    // The settings the device really has after open() or apply(): a remote server may refuse one or
    // answer another value. A local device has what it was given.
    virtual LineSettings actualSettings(const LineSettings &asked) { return asked; }

    Bytes read(std::size_t n, double timeout);
    void write(const Bytes &bytes, double timeout);
};

// The backend of the system this is built for.
std::unique_ptr<Port> makeSystemPort();
// A port on another machine, named by its URL (serial/core/remoteaddress.h): RFC 2217 or raw TCP.
std::unique_ptr<Port> makeNetPort();

// "Attempting to use a port that is not open"
PortError notOpen();
// "Write cancelled; 3 of 10 bytes were sent" and the like.
std::string bytesSentText(std::size_t done, std::size_t total);
// The write bound as the timeout message shows it: three significant digits.
std::string secondsText(double seconds);

} // namespace serialcore
