// serial/core/posixport.cpp — the core's POSIX backend: one serial port over termios.
//
// Cancelling: a pending read (or wait) and a pending write sleep in ppoll() on the port and on a pipe
// of their own; cancelRead()/cancelWrite() put a byte into that pipe. The byte is taken out by the
// read, wait or write that it woke. A cancel that finds nothing pending stays in the pipe and cuts the
// next read or wait short instead: were the pipe emptied at the start of each read, a stop request
// issued just before the receiver enters its read would be lost and the receiver would sleep a whole
// read timeout. Cutting one later read short is harmless (a read may always return early, possibly
// empty); open() and close() empty both pipes so that nothing carries over into a new session.
// write() empties its pipe first: a cancel that found no write pending must not fail the next send. A
// writer cancelled from another thread also passes a stop flag, set before the poke, so a cancel
// drained that way is still seen.
#include "serial/core/port.h"
#include "serial/linesettings.h"

#include <cerrno>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace serialcore
{
namespace
{

std::string errnoText(int err)
{
    return "[Errno " + std::to_string(err) + "] " + std::strerror(err);
}

const char DISCONNECTED[] = "device reports readiness to read but returned no data (device disconnected?)";

void makePipe(int ends[2])
{
    if (pipe2(ends, O_NONBLOCK | O_CLOEXEC) < 0)
        throw PortError("Could not create a wake-up pipe: " + errnoText(errno), errno);
}

void closePipe(int ends[2])
{
    for (int i = 0; i < 2; ++i) {
        if (ends[i] >= 0)
            ::close(ends[i]);
        ends[i] = -1;
    }
}

void poke(int writeEnd)
{
    const char byte = 'x';
    // A full pipe already holds a cancel; nothing is lost when this write fails.
    [[maybe_unused]] const ssize_t n = ::write(writeEnd, &byte, 1);
}

void drain(int readEnd)
{
    char buffer[64];
    while (::read(readEnd, buffer, sizeof buffer) > 0) {
    }
}

double monotonicSeconds()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

timespec toTimespec(double seconds)
{
    if (seconds < 0)
        seconds = 0;
    timespec ts;
    ts.tv_sec = static_cast<time_t>(seconds);
    ts.tv_nsec = static_cast<long>((seconds - static_cast<double>(ts.tv_sec)) * 1e9);
    return ts;
}

// Sleeps until the port or the wake pipe is ready or `seconds` have passed; returns ppoll's count.
int pollPortAndWake(pollfd fds[2], double seconds)
{
    for (;;) {
        const timespec ts = toTimespec(seconds);
        const double start = monotonicSeconds();
        const int r = ppoll(fds, 2, &ts, nullptr);
        if (r >= 0 || errno != EINTR)
            return r;
        seconds -= monotonicSeconds() - start;
    }
}

const short FAILURE_EVENTS = POLLHUP | POLLERR | POLLNVAL;

const struct {
    ModemLine line;
    int bit;
} TIOCM_BITS[] = {{LINE_DTR, TIOCM_DTR}, {LINE_RTS, TIOCM_RTS}, {LINE_CTS, TIOCM_CTS},
                  {LINE_DSR, TIOCM_DSR}, {LINE_DCD, TIOCM_CAR}, {LINE_RI, TIOCM_RNG}};

class PosixPort : public Port
{
public:
    PosixPort();
    ~PosixPort() override;

    void open(const std::string &name, const LineSettings &settings) override;
    void close() override;
    bool isOpen() const override { return _fd >= 0; }
    void apply(const LineSettings &settings) override;
    int bytesWaiting() override;
    std::size_t read(std::uint8_t *buffer, std::size_t n, double timeout) override;
    void waitCancellable(double seconds) override;
    bool waitForBytes(double seconds) override;
    void write(const std::uint8_t *bytes, std::size_t n, double timeout, std::size_t *sent,
               const std::atomic<bool> *stop) override;
    std::size_t writeAvailable(const std::uint8_t *bytes, std::size_t n) override;
    void cancelRead() override { poke(_readWake[1]); }
    void cancelWrite() override { poke(_writeWake[1]); }
    int lines() override;
    bool setLines(unsigned mask, bool on) override;
    bool setBreak(bool on) override;
    bool waitChange() override;

private:
    std::atomic<int> _fd{-1};
    int _readWake[2] = {-1, -1};
    int _writeWake[2] = {-1, -1};
};

PosixPort::PosixPort()
{
    makePipe(_readWake);
    try {
        makePipe(_writeWake);
    } catch (...) {
        closePipe(_readWake);
        throw;
    }
}

PosixPort::~PosixPort()
{
    close();
    closePipe(_readWake);
    closePipe(_writeWake);
}

void PosixPort::apply(const LineSettings &settings)
{
    const int fd = _fd;
    if (fd < 0)
        return;
    const std::string problem = applyLineSettings(fd, settings);
    if (!problem.empty())
        throw PortError(problem);
}

void PosixPort::open(const std::string &name, const LineSettings &settings)
{
    const auto failed = [&name](const std::string &why, int code) {
        return PortError("could not open port " + name + ": " + why, code);
    };
    const int fd = ::open(name.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        throw failed(errnoText(err) + ": '" + name + "'", err);
    }
    const auto giveUp = [&](const std::string &why, int code) {
        ::close(fd);
        throw failed(why, code);
    };
    if (!isatty(fd))
        giveUp("not a serial device", 0);
    // TIOCEXCL refuses later opens (EBUSY) but not to a privileged user; the lock covers that case and
    // other programs that lock their ports the same way.
    if (ioctl(fd, TIOCEXCL) < 0)
        giveUp(errnoText(errno), errno);
    if (flock(fd, LOCK_EX | LOCK_NB) < 0)
        giveUp(errno == EWOULDBLOCK ? errnoText(EBUSY) + " (port is in use)" : errnoText(errno), errno);

    drain(_readWake[0]);
    drain(_writeWake[0]);
    const std::string problem = applyLineSettings(fd, settings);
    if (!problem.empty())
        giveUp(problem, 0);
    _fd = fd;
}

void PosixPort::close()
{
    const int fd = _fd.exchange(-1);
    if (fd < 0)
        return;
    ioctl(fd, TIOCNXCL);
    ::close(fd); // also releases the lock
    drain(_readWake[0]);
    drain(_writeWake[0]);
}

int PosixPort::bytesWaiting()
{
    const int fd = _fd;
    if (fd < 0)
        throw notOpen();
    int count = 0;
    if (ioctl(fd, FIONREAD, &count) < 0) {
        const int err = errno;
        const std::string text = "Could not count waiting bytes: " + errnoText(err);
        if (err == EIO || err == ENXIO || err == ENODEV) // the tty hung up or its device went away
            throw DeviceGone(text, err);
        throw PortError(text, err);
    }
    if (count > 0)
        return count; // even on a hung-up line: those bytes are still to be read
    pollfd pfd{fd, POLLIN, 0};
    if (poll(&pfd, 1, 0) > 0 && (pfd.revents & FAILURE_EVENTS))
        throw DeviceGone("Could not count waiting bytes: the device hung up (device disconnected?)");
    return 0;
}

std::size_t PosixPort::read(std::uint8_t *buffer, std::size_t n, double timeout)
{
    const int fd = _fd;
    if (fd < 0)
        throw notOpen();
    std::size_t got = 0;
    if (n == 0)
        return got;
    const double deadline = monotonicSeconds() + timeout;
    // Bytes already taken from the device are returned rather than lost to a failure; the failure
    // stays and shows at the next call.
    const auto fail = [&](const auto &error) { // thrown as its own type, DeviceGone or PortError
        if (got > 0)
            return;
        throw error;
    };
    // In raw mode with VMIN = VTIME = 0 an empty tty reads 0 bytes, as does a hung-up one; only a 0
    // right after poll() reported the port ready means the device is gone.
    bool reportedReady = false;
    for (;;) {
        const ssize_t r = ::read(fd, buffer + got, n - got);
        if (r > 0) {
            got += static_cast<std::size_t>(r);
            if (got == n)
                break;
            reportedReady = false;
            continue;
        }
        if (r == 0 && reportedReady) {
            fail(DeviceGone(DISCONNECTED));
            break;
        }
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0 && errno != EAGAIN) {
            const int err = errno;
            fail(DeviceGone("read failed: " + errnoText(err), err));
            break;
        }
        const double left = deadline - monotonicSeconds();
        if (left <= 0)
            break;
        pollfd fds[2] = {{fd, POLLIN, 0}, {_readWake[0], POLLIN, 0}};
        if (pollPortAndWake(fds, left) < 0) {
            fail(PortError("read failed: " + errnoText(errno), errno));
            break;
        }
        if (fds[1].revents & POLLIN) {
            drain(_readWake[0]);
            break;
        }
        if ((fds[0].revents & FAILURE_EVENTS) && !(fds[0].revents & POLLIN)) {
            fail(DeviceGone(DISCONNECTED));
            break;
        }
        reportedReady = fds[0].revents != 0;
    }
    return got;
}

void PosixPort::waitCancellable(double seconds)
{
    if (!(seconds > 0))
        return;
    pollfd fd{_readWake[0], POLLIN, 0};
    const double deadline = monotonicSeconds() + seconds;
    for (;;) {
        const timespec ts = toTimespec(deadline - monotonicSeconds());
        const int r = ppoll(&fd, 1, &ts, nullptr);
        if (r > 0) {
            drain(_readWake[0]);
            return;
        }
        if (r == 0 || errno != EINTR)
            return;
    }
}

bool PosixPort::waitForBytes(double seconds)
{
    const int fd = _fd;
    if (fd < 0)
        throw notOpen();
    pollfd fds[2] = {{fd, POLLIN, 0}, {_readWake[0], POLLIN, 0}};
    if (pollPortAndWake(fds, seconds) < 0)
        throw PortError("read failed: " + errnoText(errno), errno);
    if (fds[1].revents & POLLIN) {
        drain(_readWake[0]);
        return false;
    }
    return fds[0].revents != 0;
}

void PosixPort::write(const std::uint8_t *bytes, std::size_t n, double timeout, std::size_t *sent,
                      const std::atomic<bool> *stop)
{
    const int fd = _fd;
    if (fd < 0)
        throw notOpen();
    if (n == 0)
        return;
    drain(_writeWake[0]);
    const double deadline = monotonicSeconds() + timeout;
    std::size_t done = 0;
    if (stop && *stop) // its wake-up may have been drained just above
        throw PortError("Write cancelled; " + bytesSentText(done, n));
    while (done < n) {
        const ssize_t w = ::write(fd, bytes + done, n - done);
        if (w > 0) {
            done += static_cast<std::size_t>(w);
            if (sent)
                *sent = done;
            continue;
        }
        if (w < 0 && errno == EINTR)
            continue;
        if (w < 0 && errno != EAGAIN)
            throw PortError("write failed: " + errnoText(errno) + "; " + bytesSentText(done, n), errno);
        const double left = deadline - monotonicSeconds();
        if (left <= 0)
            throw PortError("Write timeout: timed out after " + secondsText(timeout) + " s; " +
                            bytesSentText(done, n));
        pollfd fds[2] = {{fd, POLLOUT, 0}, {_writeWake[0], POLLIN, 0}};
        if (pollPortAndWake(fds, left) < 0)
            throw PortError("write failed: " + errnoText(errno) + "; " + bytesSentText(done, n), errno);
        if (fds[1].revents & POLLIN) {
            drain(_writeWake[0]);
            throw PortError("Write cancelled; " + bytesSentText(done, n));
        }
        if ((fds[0].revents & FAILURE_EVENTS) && !(fds[0].revents & POLLOUT))
            throw DeviceGone("write failed: the device hung up (device disconnected?); " +
                             bytesSentText(done, n));
    }
}

std::size_t PosixPort::writeAvailable(const std::uint8_t *bytes, std::size_t n)
{
    const int fd = _fd;
    if (fd < 0)
        throw notOpen();
    std::size_t done = 0;
    while (done < n) {
        const ssize_t w = ::write(fd, bytes + done, n - done);
        if (w > 0)
            done += static_cast<std::size_t>(w);
        else if (w < 0 && errno == EINTR)
            continue;
        else if (w < 0 && errno != EAGAIN)
            throw PortError("write failed: " + errnoText(errno) + "; " + bytesSentText(done, n), errno);
        else
            break; // the device's buffer is full
    }
    return done;
}

int PosixPort::lines()
{
    const int fd = _fd;
    int bits = 0;
    if (fd < 0 || ioctl(fd, TIOCMGET, &bits) < 0)
        return -1;
    int mask = 0;
    for (const auto &b : TIOCM_BITS)
        if (bits & b.bit)
            mask |= b.line;
    return mask;
}

bool PosixPort::setLines(unsigned mask, bool on)
{
    const int fd = _fd;
    int bits = 0;
    for (const auto &b : TIOCM_BITS)
        if (mask & b.line)
            bits |= b.bit;
    return fd >= 0 && ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &bits) == 0;
}

bool PosixPort::setBreak(bool on)
{
    const int fd = _fd;
    return fd >= 0 && ioctl(fd, on ? TIOCSBRK : TIOCCBRK) == 0;
}

// TIOCMIWAIT sleeps in the driver until CTS, DSR, DCD or RI changes; a signal ends the sleep with
// EINTR. Drivers that cannot report changes refuse it at once.
bool PosixPort::waitChange()
{
    const int fd = _fd;
    if (fd < 0)
        return false;
    return ioctl(fd, TIOCMIWAIT, TIOCM_CTS | TIOCM_DSR | TIOCM_CD | TIOCM_RNG) == 0 || errno == EINTR;
}

} // namespace

std::unique_ptr<Port> makeSystemPort()
{
    return std::make_unique<PosixPort>();
}

} // namespace serialcore
