// serial/core/netsocket.cpp — TCP sockets over POSIX and Winsock. The calls differ in names and types
// only, so both systems share this file; name lookup runs on a thread of its own, as getaddrinfo has no
// timeout, and a lookup that outlasts its caller finishes and frees itself.
#include "serial/core/netsocket.h"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace serialcore
{

#ifdef _WIN32
// Opens non-blocking TCP connections and moves bytes over them, with errors reduced to "would
// block" or "failed". connectTcp() looks the host up, then tries its addresses in turn under one
// deadline and hands the connected socket to the caller, who must close it. After that the caller
// pairs sendSome() and receiveSome() with waitSocket(), which waits when a call would block. To
// stop a thread that is using the socket, NetPort calls shutdownSocket(), joins the thread and
// then calls closeSocket().
const SocketHandle NO_SOCKET = INVALID_SOCKET;
#else
const SocketHandle NO_SOCKET = -1;
#endif

namespace
{

using Clock = std::chrono::steady_clock;

#ifdef _WIN32
// Must be read straight after the failing call, before another call overwrites it.
int lastError()
{
    return WSAGetLastError();
}
bool wouldBlock(int error)
{
    return error == WSAEWOULDBLOCK || error == WSAEINPROGRESS;
}
const int REFUSED = WSAECONNREFUSED;
const int SEND_FLAGS = 0;
// Winsock has to be started before its other calls work; call_once lets threads connect at the
// same time and still start it once.
void startSockets()
{
    static std::once_flag started;
    std::call_once(started, [] {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
    });
}
bool setNonBlocking(SocketHandle socket)
{
    u_long on = 1;
    return ioctlsocket(socket, FIONBIO, &on) == 0;
}
#else
int lastError()
{
    return errno;
}
bool wouldBlock(int error)
{
    // EINTR counts as well: an interrupted send or receive can be retried, and an interrupted
    // connect goes on in the background.
    return error == EAGAIN || error == EWOULDBLOCK || error == EINPROGRESS || error == EINTR;
}
const int REFUSED = ECONNREFUSED;
const int SEND_FLAGS = MSG_NOSIGNAL; // a closed peer fails the send instead of raising SIGPIPE
void startSockets()
{
}
bool setNonBlocking(SocketHandle socket)
{
    // O_NONBLOCK is added to the flags already set. FD_CLOEXEC keeps programs this process starts
    // from inheriting the socket.
    return fcntl(socket, F_SETFL, fcntl(socket, F_GETFL) | O_NONBLOCK) == 0 &&
           fcntl(socket, F_SETFD, FD_CLOEXEC) == 0;
}
#endif

// One lookup, shared by the caller and the thread that runs it: whichever lets go last frees it.
struct Lookup {
    std::mutex mutex;
    std::condition_variable done;
    // Set last under the mutex; until then status and addresses mean nothing.
    bool finished = false;
    int status = 0;
    addrinfo *addresses = nullptr;
    // Runs when the last shared_ptr goes, so the addresses outlive both the lookup thread and
    // connectTcp()'s walk through them.
    ~Lookup()
    {
        if (addresses)
            freeaddrinfo(addresses);
    }
};

std::shared_ptr<Lookup> startLookup(const std::string &host, int port)
{
    auto lookup = std::make_shared<Lookup>();
    // The captures are copies because the detached thread may outlive the caller and its
    // arguments.
    std::thread([lookup, host, port] {
        addrinfo hints = {};
        // Accepts IPv4 and IPv6 addresses alike.
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        hints.ai_protocol = IPPROTO_TCP;
        addrinfo *found = nullptr;
        const int status = getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
        std::lock_guard<std::mutex> lock(lookup->mutex);
        lookup->status = status;
        lookup->addresses = found;
        lookup->finished = true;
        lookup->done.notify_all();
    }).detach();
    return lookup;
}

double secondsLeft(Clock::time_point deadline)
{
    return std::chrono::duration<double>(deadline - Clock::now()).count();
}

// Waits in slices so that a cancel is seen within one; true when the socket became ready.
bool waitReady(SocketHandle socket, bool forWrite, Clock::time_point deadline,
               const std::atomic<bool> &cancel)
{
    for (;;) {
        const double left = secondsLeft(deadline);
        if (cancel || left <= 0)
            return false;
        // The last slice is cut to the time left: with 0.02 s to go it waits 0.02, not 0.05.
        if (waitSocket(socket, forWrite, left < 0.05 ? left : 0.05))
            return true;
    }
}

} // namespace

// `seconds` covers the lookup and the connection attempts together. On failure the result keeps
// its initial socket and carries the reason in `failure` and `why`.
ConnectResult connectTcp(const std::string &host, int port, double seconds, const std::atomic<bool> &cancel)
{
    startSockets();
    const Clock::time_point deadline =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    ConnectResult result;
    const auto fail = [&result](ConnectFailure failure, const std::string &why) {
        result.failure = failure;
        result.why = why;
        return result;
    };
    const std::shared_ptr<Lookup> lookup = startLookup(host, port);
    {
        std::unique_lock<std::mutex> lock(lookup->mutex);
        // Setting `cancel` does not signal the condition variable, so the wait wakes every 50 ms
        // to look at it.
        while (!lookup->finished && !cancel && Clock::now() < deadline)
            lookup->done.wait_for(lock, std::chrono::milliseconds(50));
        if (cancel)
            return fail(ConnectFailure::Cancelled, "cancelled");
        if (!lookup->finished)
            return fail(ConnectFailure::TimedOut, "timed out looking up " + host);
        if (lookup->status != 0 || !lookup->addresses)
            return fail(ConnectFailure::HostNotFound, "host not found: " + host);
    }
    int lastFailure = 0;
    // Needs no lock: once `finished` is set, the lookup thread changes nothing more. A failed
    // address leads to the next one, and the last error is kept for the message.
    for (const addrinfo *a = lookup->addresses; a; a = a->ai_next) {
        const SocketHandle s = ::socket(a->ai_family, a->ai_socktype, a->ai_protocol);
        if (s == NO_SOCKET) {
            lastFailure = lastError();
            continue;
        }
        if (!setNonBlocking(s)) {
            lastFailure = lastError();
            closeSocket(s);
            continue;
        }
        int error = 0;
        if (::connect(s, a->ai_addr, static_cast<int>(a->ai_addrlen)) != 0) {
            error = lastError();
            if (wouldBlock(error)) {
                // Ends the whole attempt instead of trying the next address, since the deadline is
                // shared and already spent.
                if (!waitReady(s, true, deadline, cancel)) {
                    closeSocket(s);
                    if (cancel)
                        return fail(ConnectFailure::Cancelled, "cancelled");
                    return fail(ConnectFailure::TimedOut, "timed out");
                }
                socklen_t size = sizeof error;
                // Readiness only says that the attempt ended. SO_ERROR tells how: zero means
                // connected, anything else is the reason it failed.
                error = 0;
                getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char *>(&error), &size);
            }
        }
        if (error != 0) {
            lastFailure = error;
            closeSocket(s);
            continue;
        }
        // Turns off Nagle's algorithm, so small writes such as single commands are not held back
        // to be merged.
        int on = 1;
        setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char *>(&on), sizeof on);
        result.socket = s;
        return result;
    }
    // Judged by the last address tried: a refusal followed by an unreachable address reports the
    // latter.
    if (lastFailure == REFUSED)
        return fail(ConnectFailure::Refused, "connection refused");
    return fail(ConnectFailure::Other, socketErrorText(lastFailure));
}

// May send fewer than `n` bytes, so callers loop on the count returned. `error` is written only
// when the result is negative.
long sendSome(SocketHandle socket, const std::uint8_t *bytes, std::size_t n, int &error)
{
    // Winsock takes the length as an int, so one call is capped at 1 GiB.
    const int chunk = n > (1u << 30) ? (1 << 30) : static_cast<int>(n);
    const auto r = ::send(socket, reinterpret_cast<const char *>(bytes), chunk, SEND_FLAGS);
    if (r >= 0)
        return static_cast<long>(r);
    error = lastError();
    return wouldBlock(error) ? SOCKET_WOULD_BLOCK : SOCKET_FAILED;
}

// Zero means that the peer closed its side in an orderly way, which NetPort::receive() treats as
// the end of the connection.
long receiveSome(SocketHandle socket, std::uint8_t *buffer, std::size_t n, int &error)
{
    const int chunk = n > (1u << 30) ? (1 << 30) : static_cast<int>(n);
    const auto r = ::recv(socket, reinterpret_cast<char *>(buffer), chunk, 0);
    if (r >= 0)
        return static_cast<long>(r);
    error = lastError();
    return wouldBlock(error) ? SOCKET_WOULD_BLOCK : SOCKET_FAILED;
}

bool waitSocket(SocketHandle socket, bool forWrite, double seconds)
{
    if (seconds < 0)
        seconds = 0;
#ifdef _WIN32
    fd_set ready;
    fd_set failed;
    FD_ZERO(&ready);
    FD_ZERO(&failed);
    FD_SET(socket, &ready);
    FD_SET(socket, &failed); // a failed connect shows here, not as writable
    timeval tv;
    // Splits the time into whole seconds and microseconds: 1.25 gives 1 and 250000.
    tv.tv_sec = static_cast<long>(seconds);
    tv.tv_usec = static_cast<long>((seconds - static_cast<double>(tv.tv_sec)) * 1e6);
    // Winsock ignores the first argument, so zero will do.
    return select(0, forWrite ? nullptr : &ready, forWrite ? &ready : nullptr, &failed, &tv) > 0;
#else
    pollfd p{socket, static_cast<short>(forWrite ? POLLOUT : POLLIN), 0};
    // Rounds up to whole milliseconds: 0.0004 s becomes 1, where truncation would give 0 and make
    // a waiting loop spin.
    const int r = poll(&p, 1, static_cast<int>(seconds * 1000 + 0.999));
    // A poll error other than an interruption counts as ready, so that the caller's next send or
    // receive reports it. poll() also returns for a failed or hung-up socket without being asked
    // to.
    return r > 0 || (r < 0 && errno != EINTR);
#endif
}

// Ends traffic both ways but keeps the handle valid, so a thread still waiting on it wakes up.
void shutdownSocket(SocketHandle socket)
{
#ifdef _WIN32
    ::shutdown(socket, SD_BOTH);
#else
    ::shutdown(socket, SHUT_RDWR);
#endif
}

// Call it once no thread uses the handle: the system may give the same number to the next socket
// opened.
void closeSocket(SocketHandle socket)
{
#ifdef _WIN32
    ::closesocket(socket);
#else
    ::close(socket);
#endif
}

std::string socketErrorText(int error)
{
#ifdef _WIN32
    char text[256] = {};
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                   static_cast<DWORD>(error), 0, text, sizeof text, nullptr);
    std::string message(text);
    // System messages end in a line break, which would split the text they are put into.
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
        message.pop_back();
    return "[WinError " + std::to_string(error) + "] " + message;
#else
    return "[Errno " + std::to_string(error) + "] " + std::strerror(error);
#endif
}

// Tells a lost connection from other failures; NetPort's writes throw DeviceGone for the former
// and PortError for the rest.
bool peerGone(int error)
{
#ifdef _WIN32
    return error == WSAECONNRESET || error == WSAECONNABORTED || error == WSAESHUTDOWN ||
           error == WSAENOTCONN;
#else
    return error == ECONNRESET || error == EPIPE || error == ENOTCONN || error == ETIMEDOUT;
#endif
}

} // namespace serialcore
