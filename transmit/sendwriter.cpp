// transmit/sendwriter.cpp — writes sends to the port on a thread of its own, in the order given.
#include "transmit/sendwriter.h"

#include "persist/except_logger.h"

#include <QDeadlineTimer>
#include <QMutexLocker>

#include <utility>

namespace
{

class Bytes : public SendSource
{
public:
    explicit Bytes(QByteArray bytes) : _bytes(std::move(bytes)) {}

    qint64 prepare(const std::atomic<bool> &) override { return _bytes.size(); }
    QByteArray next(qsizetype max) override
    {
        // mid() past the end gives an empty array, which ends write()'s loop: 2,500 bytes asked
        // for 1,152 at a time come as 1,152, 1,152, 196, then none.
        const QByteArray piece = _bytes.mid(_given, max);
        _given += piece.size();
        return piece;
    }

private:
    const QByteArray _bytes;
    qsizetype _given = 0;
};

} // namespace

SendWriter::SendWriter(SerialPort &port, QObject *parent) : QThread(parent), _port(port)
{
    start();
}

SendWriter::~SendWriter()
{
    join();
}

qsizetype SendWriter::pieceSize(int baud)
{
    // 115,200 baud gives pieces of 1,152 bytes, about a tenth of a second of line time at ten bits
    // a byte; 4,800 baud would give 48 and is raised to 64.
    return qBound(qsizetype(64), qsizetype(baud / 100), qsizetype(64 * 1024));
}

qsizetype SendWriter::send(quint64 id, const QByteArray &bytes)
{
    QMutexLocker lock(&_mutex);
    qsizetype done = 0;
    // Tried only with nothing running or queued, so new bytes cannot overtake earlier ones; the
    // lock is held throughout, so the thread cannot take up a job meanwhile. If the port takes 300
    // of 1,000 bytes, the last 700 are queued and 300 is returned.
    if (!_running && _queue.isEmpty())
        done = _port.writeAvailable(bytes);
    if (done < bytes.size()) {
        _queue.enqueue({id, std::make_shared<Bytes>(bytes.mid(done)), _generation, 0});
        _wake.wakeOne();
    }
    return done;
}

void SendWriter::sendFile(quint64 id, std::shared_ptr<SendSource> source)
{
    QMutexLocker lock(&_mutex);
    _queue.enqueue({id, std::move(source), _generation, 0});
    _wake.wakeOne();
}

void SendWriter::sendBreak(int ms)
{
    QMutexLocker lock(&_mutex);
    _queue.enqueue({0, nullptr, _generation, ms});
    _wake.wakeOne();
}

bool SendWriter::busy() const
{
    QMutexLocker lock(&_mutex);
    return _running || !_queue.isEmpty();
}

void SendWriter::cancel()
{
    QMutexLocker lock(&_mutex);
    // Jobs already queued become stale and are reported as cancelled when run() takes them out;
    // those queued later carry the new number and are written.
    ++_generation;
    if (_running) {
        _stop = true; // before the wake-up, so a write that drains it still sees the cancel
        _port.cancelWrite();
        _breakWake.wakeAll();
    }
    // Must not be reached on the writer's own thread, which alone clears _running.
    while (_running)
        _idle.wait(&_mutex);
}

void SendWriter::join()
{
    {
        QMutexLocker lock(&_mutex);
        // The thread does not leave at once: run() returns only when the queue is empty, so each
        // job left is first reported as cancelled.
        _alive = false;
    }
    cancel();
    _wake.wakeOne();
    wait();
}

void SendWriter::run()
{
    runLoggingUnhandled([this] {
        QMutexLocker lock(&_mutex);
        for (;;) {
            while (_alive && _queue.isEmpty())
                _wake.wait(&_mutex);
            if (_queue.isEmpty())
                return;
            const Job job = _queue.dequeue();
            if (job.generation != _generation) {
                if (job.breakMs > 0)
                    emit breakDone(QString());
                else
                    emit finished(job.id, true, QString(), false);
                continue;
            }
            // Set under the same lock as the dequeue, so cancel() finds a job either queued or
            // running, never between the two.
            _running = true;
            _stop = false;
            if (job.breakMs > 0) {
                holdBreak(job.breakMs);
            } else {
                lock.unlock();
                write(job);
                lock.relock();
            }
            _running = false;
            _idle.wakeAll();
        }
    });
}

void SendWriter::write(const Job &job)
{
    SendSource &source = *job.source;
    qint64 total = 0;
    try {
        total = source.prepare(_stop);
    } catch (const Failure &e) {
        // A failure after a stop is told as a cancel, without its message; otherwise the last
        // argument lays it on the file and not the port.
        emit finished(job.id, _stop, _stop ? QString() : e.message(), !_stop);
        return;
    }
    if (_stop) {
        emit finished(job.id, true, QString(), false);
        return;
    }
    emit started(job.id, total);
    for (;;) {
        QByteArray piece;
        try {
            piece = source.next(pieceSize(_port.baudRate()));
        } catch (const Failure &e) {
            emit finished(job.id, _stop, _stop ? QString() : e.message(), !_stop);
            return;
        }
        if (piece.isEmpty())
            break;
        qsizetype sent = 0;
        try {
            _port.write(piece, &sent, &_stop);
        } catch (const Failure &e) {
            // Bytes that went out before the failure still count, for the TX counter and the
            // cut-short line.
            if (sent > 0)
                emit progress(job.id, sent);
            emit finished(job.id, _stop, _stop ? QString() : e.message(), false);
            return;
        }
        emit progress(job.id, sent);
    }
    emit finished(job.id, false, QString(), false);
}

// Called and returning with _mutex held (by run()'s locker); the device is called without it, so cancel()
// can come in.
void SendWriter::holdBreak(int ms)
{
    _mutex.unlock();
    const bool started = _port.setBreak(true);
    _mutex.lock();
    if (!started) {
        emit breakDone(QStringLiteral("The device did not take the break."));
        return;
    }
    const QDeadlineTimer deadline(ms, Qt::PreciseTimer);
    while (!_stop && !deadline.hasExpired())
        _breakWake.wait(&_mutex, deadline);
    _mutex.unlock();
    // Released after a cancel too, or the line would stay in break; a break cut short is reported
    // like a full one.
    const bool ended = _port.setBreak(false);
    _mutex.lock();
    emit breakDone(ended ? QString() : QStringLiteral("The device did not end the break."));
}
