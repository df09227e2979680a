// serial/core/netsocket.h — the few socket calls a network port makes, the same on POSIX and on
// Winsock: a connect bounded in time that can be given up, and non-blocking sends and receives with
// waits of their own. Each system's form is in netsocket.cpp.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

namespace serialcore
{

#ifdef _WIN32
using SocketHandle = std::uintptr_t;
#else
using SocketHandle = int;
#endif
extern const SocketHandle NO_SOCKET;

// Why a connect failed, as the user is told it.
enum class ConnectFailure { None, HostNotFound, Refused, TimedOut, Cancelled, Other };

struct ConnectResult {
    SocketHandle socket = NO_SOCKET;
    ConnectFailure failure = ConnectFailure::None;
    std::string why; // "connection refused", "host not found", "timed out" and the like
};

// Looks `host` up and connects to `port`, trying each address found, until `seconds` have passed or
// `cancel` is set. The socket comes back non-blocking, with Nagle's delay off.
ConnectResult connectTcp(const std::string &host, int port, double seconds, const std::atomic<bool> &cancel);

// What a send or receive did: a count (> 0; 0 from receive is the peer's orderly close), or one of these.
const long SOCKET_WOULD_BLOCK = -1;
const long SOCKET_FAILED = -2;
long sendSome(SocketHandle socket, const std::uint8_t *bytes, std::size_t n, int &error);
long receiveSome(SocketHandle socket, std::uint8_t *buffer, std::size_t n, int &error);
// Waits up to `seconds` until the socket can be read (or written); true when it can or has failed.
bool waitSocket(SocketHandle socket, bool forWrite, double seconds);
// Ends both directions, so a thread waiting on the socket wakes; then closeSocket() frees it.
void shutdownSocket(SocketHandle socket);
void closeSocket(SocketHandle socket);
// The system's text for a socket error code.
std::string socketErrorText(int error);
// Whether the error means the peer has gone (reset, broken pipe).
bool peerGone(int error);

} // namespace serialcore
