// transmit/sendsource.h — bytes the writer thread pulls piece by piece as it writes them, so a send
// as large as a file never has to be held in memory whole.
#pragma once

#include <QByteArray>

#include <atomic>

class SendSource
{
public:
    virtual ~SendSource() = default;

    // Readies the bytes on the writer's thread and returns how many next() will give. Returns early,
    // with any count, once `stop` is set. A failure (thrown Failure) ends the send before anything of it
    // was shown or written.
    virtual qint64 prepare(const std::atomic<bool> &stop) = 0;
    // The next bytes, at most `max`; empty once all were given. A failure ends the send there.
    virtual QByteArray next(qsizetype max) = 0;
};
