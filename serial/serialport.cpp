// serial/serialport.cpp — one serial port over POSIX termios.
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
#include "serial/serialport.h"
#include "serial/linesettings.h"
#include "serial/permissionhint.h"

#include <QFile>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace
{

QString errnoText(int err)
{
    return QStringLiteral("[Errno %1] %2").arg(err).arg(QString::fromLocal8Bit(std::strerror(err)));
}

QString disconnectedText()
{
    return QStringLiteral("device reports readiness to read but returned no data (device disconnected?)");
}

void makePipe(int ends[2])
{
    if (pipe2(ends, O_NONBLOCK | O_CLOEXEC) < 0)
        throw SerialError(QStringLiteral("Could not create a wake-up pipe: %1").arg(errnoText(errno)));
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

} // namespace

SerialPort::SerialPort()
{
    makePipe(_readWake);
    try {
        makePipe(_writeWake);
    } catch (...) {
        closePipe(_readWake);
        throw;
    }
}

SerialPort::~SerialPort()
{
    close();
    closePipe(_readWake);
    closePipe(_writeWake);
}

// Takes the new value and applies it to an open device; a refusal leaves the previous value in place.
template <class T, class V> void SerialPort::assign(std::atomic<T> &setting, V value)
{
    const T previous = setting.exchange(static_cast<T>(value));
    try {
        applySettings();
    } catch (const SerialError &) {
        setting = previous;
        throw;
    }
}

void SerialPort::setPortName(const QString &name)
{
    _name = name;
}

QString SerialPort::portName() const
{
    return _name;
}

void SerialPort::setBaudRate(const QString &text)
{
    bool ok = !text.isEmpty();
    for (const QChar c : text)
        ok = ok && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    const long long value = ok ? text.toLongLong(&ok) : 0;
    if (!ok || value <= 0 || value > INT_MAX)
        throw SerialError(QStringLiteral("Invalid baud rate: '%1'").arg(text));
    setBaudRate(static_cast<int>(value));
}

void SerialPort::setBaudRate(int baud)
{
    if (baud <= 0)
        throw SerialError(QStringLiteral("Invalid baud rate: '%1'").arg(baud));
    assign(_baud, baud);
}

int SerialPort::baudRate() const
{
    return _baud;
}

void SerialPort::setDataBits(int bits)
{
    if (bits < 5 || bits > 8)
        throw SerialInvalidValue(QStringLiteral("Not a valid byte size: %1").arg(bits));
    const QString problem = stopBitsProblem(bits, _stopBits);
    if (!problem.isEmpty())
        throw SerialInvalidValue(problem);
    assign(_dataBits, bits);
}

int SerialPort::dataBits() const
{
    return _dataBits;
}

void SerialPort::setParity(char code)
{
    if (!code || !std::strchr("NEOMS", code))
        throw SerialInvalidValue(QStringLiteral("Not a valid parity: '%1'").arg(QLatin1Char(code)));
    assign(_parity, code);
}

char SerialPort::parity() const
{
    return _parity;
}

void SerialPort::setStopBits(double bits)
{
    if (bits != 1.0 && bits != 1.5 && bits != 2.0)
        throw SerialInvalidValue(QStringLiteral("Not a valid stop bit size: %1").arg(bits));
    // Refused rather than sent as 2: the line would not be what the settings claim.
    const QString problem = stopBitsProblem(_dataBits, bits);
    if (!problem.isEmpty())
        throw SerialInvalidValue(problem);
    assign(_stopBits, bits);
}

double SerialPort::stopBits() const
{
    return _stopBits;
}

void SerialPort::setRtsCts(bool on)
{
    assign(_rtscts, on);
}

bool SerialPort::rtsCts() const
{
    return _rtscts;
}

void SerialPort::setXonXoff(bool on)
{
    assign(_xonxoff, on);
}

bool SerialPort::xonXoff() const
{
    return _xonxoff;
}

void SerialPort::setReadTimeout(double seconds)
{
    _readTimeout = std::isfinite(seconds) && seconds > 0 ? seconds : 0.0;
}

void SerialPort::applySettings()
{
    const int fd = _fd;
    if (fd < 0)
        return;
    LineSettings s;
    s.baud = _baud;
    s.dataBits = _dataBits;
    s.parity = _parity;
    s.stopBits = _stopBits;
    s.rtsCts = _rtscts;
    s.xonXoff = _xonxoff;
    const QString problem = applyLineSettings(fd, s);
    if (!problem.isEmpty())
        throw SerialError(problem);
}

void SerialPort::open()
{
    if (_fd >= 0)
        throw SerialError(QStringLiteral("Port is already open."));
    if (_name.isEmpty())
        throw SerialError(QStringLiteral("Port must be configured before it can be used."));

    const QByteArray path = QFile::encodeName(_name);
    const auto failed = [this](const QString &why) {
        return SerialError(QStringLiteral("could not open port %1: %2").arg(_name, why));
    };
    const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        const QString why = QStringLiteral("%1: '%2'").arg(errnoText(err), _name);
        const QString hint = permissionHint(err, _name, deviceAccess(_name));
        throw failed(hint.isEmpty() ? why : why + QLatin1Char('\n') + hint);
    }
    const auto giveUp = [&](const QString &why) {
        ::close(fd);
        throw failed(why);
    };
    if (!isatty(fd))
        giveUp(QStringLiteral("not a serial device"));
    // TIOCEXCL refuses later opens (EBUSY) but not to a privileged user; the lock covers that case and
    // other programs that lock their ports the same way.
    if (ioctl(fd, TIOCEXCL) < 0)
        giveUp(errnoText(errno));
    if (flock(fd, LOCK_EX | LOCK_NB) < 0)
        giveUp(errno == EWOULDBLOCK ? errnoText(EBUSY) + QStringLiteral(" (port is in use)")
                                    : errnoText(errno));

    drain(_readWake[0]);
    drain(_writeWake[0]);
    _fd = fd;
    try {
        applySettings();
    } catch (const SerialError &e) {
        _fd = -1;
        ::close(fd);
        throw failed(e.message());
    }
}

bool SerialPort::isOpen() const
{
    return _fd >= 0;
}

// The receiver is joined before this: a read still sleeping on the descriptor would see it closed (or,
// worse, reused by a later open).
void SerialPort::close()
{
    const int fd = _fd.exchange(-1);
    if (fd < 0)
        return;
    ioctl(fd, TIOCNXCL);
    ::close(fd); // also releases the lock
    drain(_readWake[0]);
    drain(_writeWake[0]);
}

int SerialPort::bytesWaiting()
{
    const int fd = _fd;
    if (fd < 0)
        throw SerialError(QStringLiteral("Attempting to use a port that is not open"));
    int count = 0;
    if (ioctl(fd, FIONREAD, &count) < 0)
        throw SerialError(QStringLiteral("Could not count waiting bytes: %1").arg(errnoText(errno)));
    if (count > 0)
        return count; // even on a hung-up line: those bytes are still to be read
    pollfd pfd{fd, POLLIN, 0};
    if (poll(&pfd, 1, 0) > 0 && (pfd.revents & FAILURE_EVENTS))
        throw SerialError(
            QStringLiteral("Could not count waiting bytes: the device hung up (device disconnected?)"));
    return 0;
}

QByteArray SerialPort::read(int n)
{
    const int fd = _fd;
    if (fd < 0)
        throw SerialError(QStringLiteral("Attempting to use a port that is not open"));
    QByteArray data;
    if (n <= 0)
        return data;
    data.resize(n);
    int got = 0;
    const double deadline = monotonicSeconds() + _readTimeout;
    // Bytes already taken from the device are returned rather than lost to a failure; the failure
    // stays and shows at the next call.
    const auto fail = [&](const QString &why) {
        if (got > 0)
            return;
        throw SerialError(why);
    };
    // In raw mode with VMIN = VTIME = 0 an empty tty reads 0 bytes, as does a hung-up one; only a 0
    // right after poll() reported the port ready means the device is gone.
    bool reportedReady = false;
    for (;;) {
        const ssize_t r = ::read(fd, data.data() + got, static_cast<size_t>(n - got));
        if (r > 0) {
            got += static_cast<int>(r);
            if (got == n)
                break;
            reportedReady = false;
            continue;
        }
        if (r == 0 && reportedReady) {
            fail(disconnectedText());
            break;
        }
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0 && errno != EAGAIN) {
            fail(QStringLiteral("read failed: %1").arg(errnoText(errno)));
            break;
        }
        const double left = deadline - monotonicSeconds();
        if (left <= 0)
            break;
        pollfd fds[2] = {{fd, POLLIN, 0}, {_readWake[0], POLLIN, 0}};
        if (pollPortAndWake(fds, left) < 0) {
            fail(QStringLiteral("read failed: %1").arg(errnoText(errno)));
            break;
        }
        if (fds[1].revents & POLLIN) {
            drain(_readWake[0]);
            break;
        }
        if ((fds[0].revents & FAILURE_EVENTS) && !(fds[0].revents & POLLIN)) {
            fail(disconnectedText());
            break;
        }
        reportedReady = fds[0].revents != 0;
    }
    data.truncate(got);
    return data;
}

void SerialPort::waitCancellable(double seconds)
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

void SerialPort::write(const QByteArray &bytes, qsizetype *sent, const std::atomic<bool> *stop)
{
    const int fd = _fd;
    if (fd < 0)
        throw SerialError(QStringLiteral("Attempting to use a port that is not open"));
    if (bytes.isEmpty())
        return;
    drain(_writeWake[0]);
    const double bitsPerChar = 1 + _dataBits + (_parity == 'N' ? 0 : 1) + _stopBits;
    const double bound = 2.0 * bytes.size() * bitsPerChar / _baud + 1.0;
    const double deadline = monotonicSeconds() + bound;
    qsizetype done = 0;
    const auto incomplete = [&]() {
        return QStringLiteral("%1 of %2 bytes were sent").arg(done).arg(bytes.size());
    };
    if (stop && *stop) // its wake-up may have been drained just above
        throw SerialError(QStringLiteral("Write cancelled; %1").arg(incomplete()));
    while (done < bytes.size()) {
        const ssize_t w = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (w > 0) {
            done += w;
            if (sent)
                *sent = done;
            continue;
        }
        if (w < 0 && errno == EINTR)
            continue;
        if (w < 0 && errno != EAGAIN)
            throw SerialError(QStringLiteral("write failed: %1; %2").arg(errnoText(errno), incomplete()));
        const double left = deadline - monotonicSeconds();
        if (left <= 0)
            throw SerialError(QStringLiteral("Write timeout: timed out after %1 s; %2")
                                  .arg(bound, 0, 'g', 3)
                                  .arg(incomplete()));
        pollfd fds[2] = {{fd, POLLOUT, 0}, {_writeWake[0], POLLIN, 0}};
        if (pollPortAndWake(fds, left) < 0)
            throw SerialError(QStringLiteral("write failed: %1; %2").arg(errnoText(errno), incomplete()));
        if (fds[1].revents & POLLIN) {
            drain(_writeWake[0]);
            throw SerialError(QStringLiteral("Write cancelled; %1").arg(incomplete()));
        }
        if ((fds[0].revents & FAILURE_EVENTS) && !(fds[0].revents & POLLOUT))
            throw SerialError(QStringLiteral("write failed: the device hung up (device disconnected?); %1")
                                  .arg(incomplete()));
    }
}

qsizetype SerialPort::writeAvailable(const QByteArray &bytes)
{
    const int fd = _fd;
    if (fd < 0)
        throw SerialError(QStringLiteral("Attempting to use a port that is not open"));
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t w = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (w > 0)
            done += w;
        else if (w < 0 && errno == EINTR)
            continue;
        else if (w < 0 && errno != EAGAIN)
            throw SerialError(QStringLiteral("write failed: %1; %2 of %3 bytes were sent")
                                  .arg(errnoText(errno))
                                  .arg(done)
                                  .arg(bytes.size()));
        else
            break; // the device's buffer is full
    }
    return done;
}

void SerialPort::cancelRead()
{
    poke(_readWake[1]);
}

void SerialPort::cancelWrite()
{
    poke(_writeWake[1]);
}

namespace
{

const struct {
    ModemLine line;
    int bit;
} TIOCM_BITS[] = {{LINE_DTR, TIOCM_DTR}, {LINE_RTS, TIOCM_RTS}, {LINE_CTS, TIOCM_CTS},
                  {LINE_DSR, TIOCM_DSR}, {LINE_DCD, TIOCM_CAR}, {LINE_RI, TIOCM_RNG}};

} // namespace

int SerialPort::lines()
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

// TIOCMIWAIT sleeps in the driver until CTS, DSR, DCD or RI changes; a signal ends the sleep with
// EINTR. Drivers that cannot report changes refuse it at once.
bool SerialPort::waitChange()
{
    const int fd = _fd;
    if (fd < 0)
        return false;
    return ioctl(fd, TIOCMIWAIT, TIOCM_CTS | TIOCM_DSR | TIOCM_CD | TIOCM_RNG) == 0 || errno == EINTR;
}

bool SerialPort::setLines(unsigned mask, bool on)
{
    const int fd = _fd;
    int bits = 0;
    for (const auto &b : TIOCM_BITS)
        if (mask & b.line)
            bits |= b.bit;
    return fd >= 0 && ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &bits) == 0;
}

bool SerialPort::setBreak(bool on)
{
    const int fd = _fd;
    return fd >= 0 && ioctl(fd, on ? TIOCSBRK : TIOCCBRK) == 0;
}
