// serial/core/netport.cpp — the core's network port: a serial port on another machine, served by
// RFC 2217 or as a raw TCP stream, behind the same interface as a local port.
//
// A thread of the port's own receives from the socket for as long as it is open: it undoes the Telnet
// escapes, answers the negotiation and takes the server's COM-PORT-OPTION answers as they come, so
// that an answer awaited by apply() or setLines() arrives whoever reads the data and whenever. The
// data wait in a buffer (held to RX_LIMIT: past it the thread stops receiving and TCP holds the server
// back) from which read() and the waits take them, woken by a condition variable; a cancel sets a
// flag that the next read or wait consumes, as the local ports' wake pipes do.
//
// Sends: the writer's data and the Telnet commands of other threads share one stream, and a command
// must not fall between the two halves of a doubled IAC. A command is queued and sent by whichever
// thread holds the send lock, at a point between whole escapes; a thread that finds the lock taken
// leaves its command to the holder.
#include "serial/core/comportstate.h"
#include "serial/core/netsocket.h"
#include "serial/core/port.h"
#include "serial/core/remoteaddress.h"
#include "serial/core/telnetcodec.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace serialcore
{
namespace
{

namespace t = telnet;
using Clock = std::chrono::steady_clock;

const double CONNECT_SECONDS = 5;       // name lookup and connect
const double NEGOTIATE_SECONDS = 3;     // the server's agreement to COM-PORT-OPTION
const double OPEN_ANSWER_SECONDS = 2;   // the answers to the settings at open
const double LIVE_ANSWER_SECONDS = 0.5; // and later: the thread that changes them waits this long
const double CLOSED_AT_ONCE_SECONDS = 0.15;
const std::size_t RX_LIMIT = 4 * 1024 * 1024;
const std::size_t WAITING_SHOWN = 4096;
const std::size_t SEND_BLOCK = 16 * 1024;

Clock::time_point after(double seconds)
{
    return Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

// What a server said before it closed, for the message: the longest run of printable text, Telnet
// commands sent ahead of it left out.
std::string saidText(const Bytes &said)
{
    std::string best;
    std::string run;
    for (std::size_t i = 0; i <= said.size(); ++i) {
        if (i < said.size() && said[i] >= 0x20 && said[i] < 0x7f) {
            run += static_cast<char>(said[i]);
            continue;
        }
        if (run.size() > best.size())
            best = run;
        run.clear();
        if (i + 1 < said.size() && said[i] == t::IAC) {
            if (said[i + 1] != t::SB)
                i += 2; // a verb and its option
            else
                while (i + 1 < said.size() && !(said[i] == t::IAC && said[i + 1] == t::SE))
                    ++i;
        }
    }
    while (!best.empty() && best.back() == ' ')
        best.pop_back();
    return best.substr(0, 120);
}

class NetPort : public Port
{
public:
    ~NetPort() override { close(); }

    void open(const std::string &name, const LineSettings &settings) override;
    void close() override;
    bool isOpen() const override { return _open; }
    void apply(const LineSettings &settings) override;
    int bytesWaiting() override;
    std::size_t read(std::uint8_t *buffer, std::size_t n, double timeout) override;
    void waitCancellable(double seconds) override;
    bool waitForBytes(double seconds) override;
    void write(const std::uint8_t *bytes, std::size_t n, double timeout, std::size_t *sent,
               const std::atomic<bool> *stop) override;
    std::size_t writeAvailable(const std::uint8_t *bytes, std::size_t n) override;
    void cancelRead() override;
    void cancelWrite() override { _writeCancel = true; }
    LineSettings actualSettings(const LineSettings &asked) override;
    int lines() override;
    bool setLines(unsigned mask, bool on) override;
    bool setBreak(bool on) override;

private:
    void receive();
    std::size_t available() const { return _rx.size() - _rxStart; }
    void sendSettings(const LineSettings &settings, double seconds);
    bool control(std::uint8_t value, double seconds, bool matching = true);
    void queueControl(const Bytes &bytes);
    void flushIfFree();
    void flushQueued();
    void shutDown();

    RemoteAddress _address;
    std::atomic<bool> _open{false};
    std::atomic<SocketHandle> _socket{NO_SOCKET};
    std::thread _receiver;

    // Guarded by _mutex; _changed is told of every change.
    std::mutex _mutex;
    std::condition_variable _changed;
    t::Decoder _decoder;
    Bytes _rx;
    std::size_t _rxStart = 0;
    bool _closing = false;
    bool _gone = false;
    std::string _goneText;
    bool _readCancel = false;
    t::ComPortState _state;
    bool _controlsLines = false; // the server answered a request for DTR's state

    std::atomic<bool> _abortConnect{false}; // set by cancelRead(): ends an open's waits
    std::atomic<bool> _writeCancel{false};
    std::mutex _sendLock; // held while bytes go out
    std::mutex _queueLock;
    Bytes _queued; // commands waiting for the send lock
};

void NetPort::open(const std::string &name, const LineSettings &settings)
{
    const auto failed = [&name](const std::string &why, int code = 0) {
        return PortError("could not open port " + name + ": " + why, code);
    };
    if (_open)
        throw failed("the port is already open");
    std::string error;
    if (!parseRemoteAddress(name, _address, error))
        throw failed(error);
    _abortConnect = false;
    _writeCancel = false;
    Bytes opening;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _decoder = t::Decoder();
        _rx.clear();
        _rxStart = 0;
        _closing = _gone = _readCancel = false;
        _goneText.clear();
        _state = t::ComPortState();
        _controlsLines = false;
        if (_address.rfc2217)
            opening = _decoder.opening();
    }
    {
        std::lock_guard<std::mutex> lock(_queueLock);
        _queued.clear();
    }
    const ConnectResult connected = connectTcp(_address.host, _address.port, CONNECT_SECONDS, _abortConnect);
    if (connected.socket == NO_SOCKET)
        throw failed(connected.why);
    _socket = connected.socket;
    _receiver = std::thread(&NetPort::receive, this);
    const auto giveUp = [&](const std::string &why) {
        shutDown();
        throw failed(why);
    };
    // A server that cannot open its device often accepts and closes at once, perhaps saying why.
    const auto closedAtOnce = [&] {
        const std::string said = saidText(Bytes(_rx.begin() + long(_rxStart), _rx.end()));
        return "the server closed the connection at once" + (said.empty() ? std::string() : ": " + said);
    };
    if (!_address.rfc2217) {
        std::unique_lock<std::mutex> lock(_mutex);
        if (_changed.wait_until(lock, after(CLOSED_AT_ONCE_SECONDS), [this] { return _gone; })) {
            const std::string why = closedAtOnce();
            lock.unlock();
            giveUp(why);
        }
        _open = true;
        return;
    }
    queueControl(opening);
    {
        std::unique_lock<std::mutex> lock(_mutex);
        _changed.wait_until(lock, after(NEGOTIATE_SECONDS), [this] {
            return _gone || _abortConnect || _decoder.comPortAgreed() || _decoder.comPortRefused();
        });
        std::string why;
        if (_gone)
            why = closedAtOnce();
        else if (_abortConnect)
            why = "cancelled";
        else if (_decoder.comPortRefused())
            why = "the server does not serve RFC 2217 (it refused COM-PORT-OPTION)";
        else if (!_decoder.comPortAgreed())
            why = "timed out: the server did not answer the RFC 2217 negotiation";
        if (!why.empty()) {
            lock.unlock();
            giveUp(why);
        }
    }
    sendSettings(settings, OPEN_ANSWER_SECONDS);
    // A server that drives the device's DTR says which state it has; one that cannot, answers the
    // request itself or nothing, and then setLines() refuses at once instead of waiting each time.
    control(t::DTR_REQUEST, OPEN_ANSWER_SECONDS, false);
    std::string why;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (_gone)
            why = closedAtOnce();
        else if (_abortConnect)
            why = "cancelled";
        _controlsLines = _state.lastControl() == t::DTR_ON || _state.lastControl() == t::DTR_OFF;
    }
    if (!why.empty())
        giveUp(why);
    _open = true;
}

void NetPort::shutDown()
{
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _closing = true;
        _changed.notify_all();
    }
    const SocketHandle socket = _socket.exchange(NO_SOCKET);
    if (socket != NO_SOCKET)
        shutdownSocket(socket);
    if (_receiver.joinable())
        _receiver.join();
    if (socket != NO_SOCKET)
        closeSocket(socket);
}

void NetPort::close()
{
    if (!_open.exchange(false))
        return;
    _writeCancel = true;
    std::lock_guard<std::mutex> sending(_sendLock); // no send is under way on the socket being closed
    shutDown();
}

void NetPort::receive()
{
    Bytes buffer(64 * 1024);
    Bytes reply;
    std::vector<t::ComPortAnswer> answers;
    const SocketHandle socket = _socket;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(_mutex);
            _changed.wait(lock, [this] { return _closing || available() < RX_LIMIT; });
            if (_closing)
                return;
        }
        if (!waitSocket(socket, false, 0.1))
            continue;
        int error = 0;
        const long got = receiveSome(socket, buffer.data(), buffer.size(), error);
        if (got == SOCKET_WOULD_BLOCK)
            continue;
        std::unique_lock<std::mutex> lock(_mutex);
        if (_closing)
            return;
        if (got <= 0) {
            _gone = true;
            _goneText = got == 0 ? "the server closed the connection"
                                 : "the connection failed: " + socketErrorText(error);
            _changed.notify_all();
            return;
        }
        if (_rxStart > 0 && _rxStart * 2 >= _rx.size()) {
            _rx.erase(_rx.begin(), _rx.begin() + long(_rxStart));
            _rxStart = 0;
        }
        if (_address.rfc2217) {
            reply.clear();
            answers.clear();
            _decoder.feed(buffer.data(), std::size_t(got), _rx, reply, answers);
            for (const t::ComPortAnswer &a : answers)
                _state.take(a);
        } else {
            _rx.insert(_rx.end(), buffer.begin(), buffer.begin() + got);
        }
        _changed.notify_all();
        lock.unlock();
        if (!reply.empty())
            queueControl(reply);
    }
}

void NetPort::queueControl(const Bytes &bytes)
{
    {
        std::lock_guard<std::mutex> lock(_queueLock);
        _queued.insert(_queued.end(), bytes.begin(), bytes.end());
    }
    flushIfFree();
}

// A command queued just as the holder of the send lock let go would wait for the next send: after
// letting go, this looks again.
void NetPort::flushIfFree()
{
    for (;;) {
        if (!_sendLock.try_lock())
            return;
        flushQueued();
        _sendLock.unlock();
        std::lock_guard<std::mutex> lock(_queueLock);
        if (_queued.empty())
            return;
    }
}

// Under _sendLock. Commands are small: they go out within a couple of seconds or the connection is
// failing, which the receiver reports.
void NetPort::flushQueued()
{
    Bytes bytes;
    {
        std::lock_guard<std::mutex> lock(_queueLock);
        bytes.swap(_queued);
    }
    const SocketHandle socket = _socket;
    std::size_t done = 0;
    const auto deadline = after(2);
    while (done < bytes.size() && socket != NO_SOCKET && Clock::now() < deadline) {
        int error = 0;
        const long w = sendSome(socket, bytes.data() + done, bytes.size() - done, error);
        if (w > 0)
            done += std::size_t(w);
        else if (w == SOCKET_WOULD_BLOCK)
            waitSocket(socket, true, 0.05);
        else
            return;
    }
}

void NetPort::sendSettings(const LineSettings &settings, double seconds)
{
    unsigned before[5];
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _state.forgetSettings();
        for (int i = 0; i < 5; ++i)
            before[i] = _state.answers(t::SETTINGS_COMMANDS[i]);
    }
    queueControl(t::settingsCommands(settings));
    std::unique_lock<std::mutex> lock(_mutex);
    _changed.wait_until(lock, after(seconds), [&] {
        if (_gone || _closing || _abortConnect)
            return true;
        for (int i = 0; i < 5; ++i)
            if (_state.answers(t::SETTINGS_COMMANDS[i]) == before[i])
                return false;
        return true;
    });
}

// True when the server answered with `value` (or, not `matching`, with anything) in time.
bool NetPort::control(std::uint8_t value, double seconds, bool matching)
{
    unsigned before;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        before = _state.answers(t::SET_CONTROL);
    }
    queueControl(t::comPortCommand(t::SET_CONTROL, value));
    std::unique_lock<std::mutex> lock(_mutex);
    // Other answers to SET-CONTROL may come first; the wait ends on the one that matches.
    const bool answered = _changed.wait_until(lock, after(seconds), [&] {
        return _gone || _closing || _abortConnect ||
               (_state.answers(t::SET_CONTROL) != before && (!matching || _state.lastControl() == value));
    });
    return answered && !_gone && !_closing && !_abortConnect;
}

void NetPort::apply(const LineSettings &settings)
{
    if (!_open || !_address.rfc2217)
        return;
    sendSettings(settings, LIVE_ANSWER_SECONDS);
}

LineSettings NetPort::actualSettings(const LineSettings &asked)
{
    if (!_address.rfc2217)
        return asked;
    std::lock_guard<std::mutex> lock(_mutex);
    return _state.applied(asked);
}

int NetPort::bytesWaiting()
{
    std::lock_guard<std::mutex> lock(_mutex);
    if (!_open)
        throw notOpen();
    // At most what a tty's driver would hold: the socket's buffer may hold far more, and the receiver
    // reads what is waiting as one piece of a chunk for the log.
    if (available() > 0)
        return int(std::min<std::size_t>(available(), WAITING_SHOWN));
    if (_gone)
        throw DeviceGone("Could not count waiting bytes: " + _goneText);
    return 0;
}

std::size_t NetPort::read(std::uint8_t *buffer, std::size_t n, double timeout)
{
    std::unique_lock<std::mutex> lock(_mutex);
    if (!_open)
        throw notOpen();
    std::size_t got = 0;
    const auto deadline = after(timeout);
    while (got < n) {
        const std::size_t take = std::min(n - got, available());
        std::copy_n(_rx.begin() + long(_rxStart), take, buffer + got);
        _rxStart += take;
        got += take;
        if (_rxStart == _rx.size()) {
            _rx.clear();
            _rxStart = 0;
        }
        if (got == n)
            break;
        if (_gone) {
            if (got > 0)
                break; // the failure shows at the next call
            throw DeviceGone("read failed: " + _goneText);
        }
        if (_readCancel) {
            _readCancel = false;
            break;
        }
        if (!_changed.wait_until(lock, deadline, [this] { return available() > 0 || _gone || _readCancel; }))
            break;
    }
    _changed.notify_all(); // the receiver may wait for room
    return got;
}

void NetPort::waitCancellable(double seconds)
{
    if (!(seconds > 0))
        return;
    std::unique_lock<std::mutex> lock(_mutex);
    if (_changed.wait_until(lock, after(seconds), [this] { return _readCancel; }))
        _readCancel = false;
}

bool NetPort::waitForBytes(double seconds)
{
    std::unique_lock<std::mutex> lock(_mutex);
    if (!_open)
        throw notOpen();
    _changed.wait_until(lock, after(seconds), [this] { return available() > 0 || _gone || _readCancel; });
    if (_readCancel) {
        _readCancel = false;
        return false;
    }
    return available() > 0 || _gone;
}

void NetPort::cancelRead()
{
    _abortConnect = true;
    std::lock_guard<std::mutex> lock(_mutex);
    _readCancel = true;
    _changed.notify_all();
}

void NetPort::write(const std::uint8_t *bytes, std::size_t n, double timeout, std::size_t *sent,
                    const std::atomic<bool> *stop)
{
    if (!_open)
        throw notOpen();
    if (n == 0)
        return;
    std::unique_lock<std::mutex> sending(_sendLock);
    _writeCancel = false;
    std::size_t done = 0;
    if (stop && *stop)
        throw PortError("Write cancelled; " + bytesSentText(done, n));
    const SocketHandle socket = _socket;
    const auto deadline = after(timeout);
    Bytes escaped;
    while (done < n) {
        flushQueued(); // between whole escapes
        const std::size_t count = std::min(SEND_BLOCK, n - done);
        const std::uint8_t *block = bytes + done;
        std::size_t length = count;
        if (_address.rfc2217) {
            escaped.clear();
            t::escape(block, count, escaped);
            block = escaped.data();
            length = escaped.size();
        }
        std::size_t off = 0;
        const auto counted = [&] { return done + (_address.rfc2217 ? t::unescapedCount(block, off) : off); };
        // Stopped inside a doubled IAC, the other half still goes: the stream stays whole.
        const auto stopHere = [&](const std::string &why) {
            if (_address.rfc2217 && t::splitsEscape(block, off)) {
                std::lock_guard<std::mutex> lock(_queueLock);
                _queued.insert(_queued.begin(), t::IAC);
            }
            flushQueued();
            throw PortError(why + "; " + bytesSentText(counted(), n));
        };
        while (off < length) {
            int error = 0;
            const long w = sendSome(socket, block + off, length - off, error);
            if (w > 0) {
                off += std::size_t(w);
                if (sent)
                    *sent = counted();
                continue;
            }
            if (w == SOCKET_FAILED) {
                const std::string why =
                    "write failed: " + socketErrorText(error) + "; " + bytesSentText(counted(), n);
                if (peerGone(error))
                    throw DeviceGone(why, error);
                throw PortError(why, error);
            }
            if (_writeCancel || (stop && *stop))
                stopHere("Write cancelled");
            if (Clock::now() >= deadline)
                stopHere("Write timeout: timed out after " + secondsText(timeout) + " s");
            waitSocket(socket, true, 0.02);
        }
        done += count;
    }
    flushQueued();
    sending.unlock();
    flushIfFree();
}

std::size_t NetPort::writeAvailable(const std::uint8_t *bytes, std::size_t n)
{
    if (!_open)
        throw notOpen();
    std::unique_lock<std::mutex> sending(_sendLock);
    flushQueued();
    const SocketHandle socket = _socket;
    // One byte at a time through a doubled IAC would be needless: what the socket takes of a small
    // send is all of it or nothing in practice, and a half-sent escape is completed.
    Bytes escaped;
    const std::uint8_t *block = bytes;
    std::size_t length = n;
    if (_address.rfc2217) {
        t::escape(bytes, n, escaped);
        block = escaped.data();
        length = escaped.size();
    }
    std::size_t off = 0;
    while (off < length) {
        int error = 0;
        const long w = sendSome(socket, block + off, length - off, error);
        if (w > 0) {
            off += std::size_t(w);
            continue;
        }
        if (w == SOCKET_FAILED) {
            const std::string why = "write failed: " + socketErrorText(error);
            if (peerGone(error))
                throw DeviceGone(why, error);
            throw PortError(why, error);
        }
        break;
    }
    if (_address.rfc2217 && t::splitsEscape(block, off)) {
        std::lock_guard<std::mutex> lock(_queueLock);
        _queued.insert(_queued.begin(), t::IAC);
    }
    sending.unlock();
    flushIfFree();
    return _address.rfc2217 ? t::unescapedCount(block, off) : off;
}

int NetPort::lines()
{
    if (!_open || !_address.rfc2217)
        return -1;
    std::lock_guard<std::mutex> lock(_mutex);
    return _state.lines();
}

bool NetPort::setLines(unsigned mask, bool on)
{
    if (!_open || !_address.rfc2217)
        return false;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (!_controlsLines)
            return false;
    }
    if ((mask & LINE_DTR) && !control(on ? t::DTR_ON : t::DTR_OFF, LIVE_ANSWER_SECONDS))
        return false;
    return !(mask & LINE_RTS) || control(on ? t::RTS_ON : t::RTS_OFF, LIVE_ANSWER_SECONDS);
}

bool NetPort::setBreak(bool on)
{
    return _open && _address.rfc2217 && control(on ? t::BREAK_ON : t::BREAK_OFF, LIVE_ANSWER_SECONDS);
}

} // namespace

std::unique_ptr<Port> makeNetPort()
{
    return std::make_unique<NetPort>();
}

} // namespace serialcore
