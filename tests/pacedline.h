// tests/pacedline.h — a pty's master end paced like a serial line: each direction carries at most so
// many bytes a second (a byte of 8N1 is ten bits: 115200 baud is 11520 bytes a second), so a peer on the
// slave end blocks as it would on a real port, and a writer's queue backs up. For the transfer
// benchmarks, and for tests that need a transfer to last.
#pragma once

#include <QElapsedTimer>
#include <QtGlobal>

#include <algorithm>

#include <unistd.h>

class PacedLine
{
public:
    PacedLine(int fd, qint64 bytesPerSecond)
        : fd(fd), _rate(bytesPerSecond), _burst(std::max<qint64>(16, _rate / 1000))
    {
        _clock.start();
    }

    const int fd;

    qsizetype read(char *data, qsizetype max)
    {
        return move(_read, max, [&](qsizetype n) { return ::read(fd, data, size_t(n)); });
    }
    qsizetype write(const char *data, qsizetype n)
    {
        return move(_written, n, [&](qsizetype m) { return ::write(fd, data, size_t(m)); });
    }

private:
    // A direction may run a millisecond ahead of the pace (a UART's FIFO), and a line that fell behind
    // it, being idle, never bursts to catch up.
    template <typename Io> qsizetype move(qint64 &carried, qsizetype wanted, Io io)
    {
        qint64 allowed = _clock.nsecsElapsed() / 1000 * _rate / 1000000 - carried;
        if (allowed > _burst) {
            carried += allowed - _burst;
            allowed = _burst;
        }
        const qsizetype n = qsizetype(std::min<qint64>(wanted, allowed));
        if (n <= 0) {
            usleep(200);
            return 0;
        }
        const qsizetype done = io(n);
        if (done > 0)
            carried += done;
        return done;
    }

    QElapsedTimer _clock;
    const qint64 _rate;
    const qint64 _burst;
    qint64 _read = 0;
    qint64 _written = 0;
};
