// tests/ptypair.h — a pseudo-terminal pair that stands in for a serial device in tests.
// The port under test opens slavePath(); the test plays the device on the master side. On Windows
// the pair is two COM ports joined by a relay on the Linux side (tests/comdevice.h).
#pragma once

#ifdef _WIN32
#include "tests/comdevice.h"
#else

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

class PtyPair
{
public:
    PtyPair()
    {
        char name[256] = {};
        if (openpty(&_master, &_slave, name, nullptr, nullptr) == 0) {
            _path = QString::fromLocal8Bit(name);
            termios tio;
            tcgetattr(_slave, &tio);
            cfmakeraw(&tio);
            tcsetattr(_slave, TCSANOW, &tio);
            fcntl(_master, F_SETFL, fcntl(_master, F_GETFL) | O_NONBLOCK);
        }
    }
    ~PtyPair()
    {
        closeMaster();
        if (_slave >= 0)
            ::close(_slave);
    }
    PtyPair(const PtyPair &) = delete;
    PtyPair &operator=(const PtyPair &) = delete;

    bool isValid() const { return !_path.isEmpty(); }
    QString slavePath() const { return _path; }
    int masterFd() const { return _master; }
    // The line settings live in the tty, so this descriptor shows what the port under test applied.
    int slaveFd() const { return _slave; }

    // Plays the device sending: all bytes, waiting while the pty's buffer is full.
    bool write(const QByteArray &bytes)
    {
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(_master, bytes.constData() + done, size_t(bytes.size() - done));
            if (n > 0) {
                done += n;
            } else {
                pollfd p{_master, POLLOUT, 0};
                if (poll(&p, 1, 2000) <= 0)
                    return false;
            }
        }
        return true;
    }

    // What the port has sent so far, without waiting.
    QByteArray readAll()
    {
        QByteArray out;
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(_master, buffer, sizeof buffer)) > 0)
            out.append(buffer, int(n));
        return out;
    }

    // Waits until n bytes have come from the port or the time is up; returns what came.
    QByteArray readExactly(int n, int timeoutMs)
    {
        QByteArray out;
        QElapsedTimer timer;
        timer.start();
        while (out.size() < n && timer.elapsed() < timeoutMs) {
            pollfd p{_master, POLLIN, 0};
            poll(&p, 1, int(timeoutMs - timer.elapsed()));
            out += readAll();
        }
        return out;
    }

    // The device goes away: the port sees a hang-up.
    void closeMaster()
    {
        if (_master >= 0)
            ::close(_master);
        _master = -1;
    }

private:
    int _master = -1;
    int _slave = -1; // kept open so the master never reads EIO while the port is closed
    QString _path;
};

#endif
