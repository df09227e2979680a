// tests/core/fakerfc2217.h — a small RFC 2217 server on 127.0.0.1 for the tests that need what a
// pseudo-terminal behind a real server cannot give: modem lines, break, and a server that answers
// other settings than asked or none at all. It parses the Telnet stream on its own, byte by byte, so
// that the port's codec is tested against code that shares nothing with it. One client at a time.
// POSIX sockets or Winsock: the calls differ in names only (the Windows build runs it under Wine).
#pragma once

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
using FakeSocket = SOCKET;
inline void closeFakeSocket(FakeSocket s)
{
    closesocket(s);
}
inline int pollFake(pollfd *p, int ms)
{
    return WSAPoll(p, 1, ms);
}
const int FAKE_SEND_FLAGS = 0;
const int FAKE_SHUTDOWN = SD_BOTH;
inline void startFakeSockets()
{
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
}
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
using FakeSocket = int;
inline void closeFakeSocket(FakeSocket s)
{
    ::close(s);
}
inline int pollFake(pollfd *p, int ms)
{
    return poll(p, 1, ms);
}
const int FAKE_SEND_FLAGS = MSG_NOSIGNAL;
const int FAKE_SHUTDOWN = SHUT_RDWR;
inline void startFakeSockets()
{
}
#endif

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class FakeRfc2217Server
{
public:
    using Bytes = std::vector<std::uint8_t>;

    // How it behaves, set before the client connects.
    bool negotiates = true;        // false: accepts and stays silent
    bool confirmsLines = true;     // false: answers DTR/RTS like a server on a pty (not at all)
    std::uint32_t baudAnswer = 0;  // 0: the baud asked
    std::uint8_t parityAnswer = 0; // 0: the parity asked
    std::string closesAtOnce;      // when set: says this to each client and closes

    FakeRfc2217Server()
    {
        startFakeSockets();
        _listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(_listener, reinterpret_cast<sockaddr *>(&address), sizeof address);
        socklen_t size = sizeof address;
        getsockname(_listener, reinterpret_cast<sockaddr *>(&address), &size);
        _port = ntohs(address.sin_port);
        listen(_listener, 4);
        _thread = std::thread([this] { serve(); });
    }
    ~FakeRfc2217Server()
    {
        _stop = true;
        _thread.join();
        closeFakeSocket(_listener);
    }

    int port() const { return _port; }
    std::string url() const { return "rfc2217://127.0.0.1:" + std::to_string(_port); }

    // To the client: data (escaped here) or a modem-state notification.
    void sendData(const Bytes &data)
    {
        Bytes out;
        for (const std::uint8_t b : data) {
            out.push_back(b);
            if (b == 0xff)
                out.push_back(0xff);
        }
        sendRaw(out);
    }
    void notifyModemState(std::uint8_t state) { sendRaw({0xff, 0xfa, 44, 107, state, 0xff, 0xf0}); }
    // Ends the client's connection, as a server whose device went away.
    void dropClient()
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (_connected)
            shutdown(_client, FAKE_SHUTDOWN);
    }

    // What came from the client, and waits for it.
    Bytes data()
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _data;
    }
    std::vector<std::uint8_t> controls()
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _controls;
    }
    bool waitUntil(const std::function<bool()> &done, int ms = 5000)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

private:
    void sendRaw(const Bytes &bytes)
    {
        std::lock_guard<std::mutex> lock(_mutex);
        std::size_t done = 0;
        while (_connected && done < bytes.size()) {
            const int n = ::send(_client, reinterpret_cast<const char *>(bytes.data() + done),
                                 int(bytes.size() - done), FAKE_SEND_FLAGS);
            if (n <= 0)
                break;
            done += std::size_t(n);
        }
    }

    void answer(std::uint8_t command, const Bytes &value)
    {
        Bytes out{0xff, 0xfa, 44, std::uint8_t(command + 100)};
        for (const std::uint8_t b : value) {
            out.push_back(b);
            if (b == 0xff)
                out.push_back(0xff);
        }
        out.insert(out.end(), {0xff, 0xf0});
        sendRaw(out);
    }

    void subnegotiation(const Bytes &sub)
    {
        if (sub.size() < 3 || sub[0] != 44)
            return;
        const std::uint8_t command = sub[1];
        Bytes value(sub.begin() + 2, sub.end());
        if (command == 1 && baudAnswer)
            value = {std::uint8_t(baudAnswer >> 24), std::uint8_t(baudAnswer >> 16),
                     std::uint8_t(baudAnswer >> 8), std::uint8_t(baudAnswer)};
        if (command == 3 && parityAnswer)
            value = {parityAnswer};
        if (command == 5) {
            {
                std::lock_guard<std::mutex> lock(_mutex);
                _controls.push_back(value[0]);
            }
            const std::uint8_t v = value[0];
            if (v == 7) // the state of DTR asked
                value = {std::uint8_t(confirmsLines ? 8 : 7)};
            else if ((v == 8 || v == 9 || v == 11 || v == 12) && !confirmsLines)
                return;
        }
        answer(command, value);
    }

    void serve()
    {
        while (!_stop) {
            pollfd p{_listener, POLLIN, 0};
            if (pollFake(&p, 20) <= 0)
                continue;
            const FakeSocket client = accept(_listener, nullptr, nullptr);
            if (!closesAtOnce.empty()) {
                ::send(client, closesAtOnce.data(), int(closesAtOnce.size()), FAKE_SEND_FLAGS);
                shutdown(client, FAKE_SHUTDOWN);
                closeFakeSocket(client);
                continue;
            }
            {
                std::lock_guard<std::mutex> lock(_mutex);
                _client = client;
                _connected = true;
            }
            talk(client);
            std::lock_guard<std::mutex> lock(_mutex);
            closeFakeSocket(_client);
            _connected = false;
        }
    }

    void talk(FakeSocket client)
    {
        enum { DATA, IAC, VERB, SUB, SUB_IAC } state = DATA;
        std::uint8_t verb = 0;
        Bytes sub;
        std::uint8_t buffer[65536];
        bool agreed[256] = {};
        while (!_stop) {
            pollfd p{client, POLLIN, 0};
            if (pollFake(&p, 20) <= 0)
                continue;
            const int n = ::recv(client, reinterpret_cast<char *>(buffer), int(sizeof buffer), 0);
            if (n <= 0)
                return;
            Bytes data;
            for (int i = 0; i < n; ++i) {
                const std::uint8_t b = buffer[i];
                switch (state) {
                case DATA:
                    if (b == 0xff)
                        state = IAC;
                    else
                        data.push_back(b);
                    break;
                case IAC:
                    if (b == 0xff) {
                        data.push_back(b);
                        state = DATA;
                    } else if (b >= 251 && b <= 254) {
                        verb = b;
                        state = VERB;
                    } else if (b == 250) {
                        sub.clear();
                        state = SUB;
                    } else {
                        state = DATA;
                    }
                    break;
                case VERB:
                    // Agrees once to whatever the client asks, COM-PORT-OPTION included.
                    if (negotiates && (verb == 251 || verb == 253) && !agreed[b]) {
                        agreed[b] = true;
                        sendRaw({0xff, std::uint8_t(verb == 251 ? 253 : 251), b});
                        if (b == 44)
                            notifyModemState(0);
                    }
                    state = DATA;
                    break;
                case SUB:
                    if (b == 0xff)
                        state = SUB_IAC;
                    else
                        sub.push_back(b);
                    break;
                case SUB_IAC:
                    if (b == 0xff) {
                        sub.push_back(b);
                        state = SUB;
                    } else {
                        if (negotiates)
                            subnegotiation(sub);
                        state = DATA;
                    }
                    break;
                }
            }
            std::lock_guard<std::mutex> lock(_mutex);
            _data.insert(_data.end(), data.begin(), data.end());
        }
    }

    FakeSocket _listener;
    int _port = 0;
    std::atomic<bool> _stop{false};
    std::thread _thread;
    std::mutex _mutex;
    FakeSocket _client{};
    bool _connected = false;
    Bytes _data;
    std::vector<std::uint8_t> _controls;
};
