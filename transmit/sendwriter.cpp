// transmit/sendwriter.cpp — writes sends to the port on a thread of its own, in the order given.
#include "transmit/sendwriter.h"

#include "persist/except_logger.h"

#include <QDeadlineTimer>
#include <QMutexLocker>

// Drains one queue of byte jobs and breaks on a thread that starts here, with _mutex guarding the
// queue and the job state. send() writes directly only when nothing is pending and queues the
// rest; run() hands each job to write() or holdBreak(), which call the device with the mutex
// released so that cancel() can come in. A cancel makes queued jobs stale through _generation and
// cuts the running one through _stop.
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
    // 115200 baud gives pieces of 1152 bytes; below 6400 baud the floor of 64 applies.
    return qBound(qsizetype(64), qsizetype(baud / 100), qsizetype(64 * 1024));
}

qsizetype SendWriter::send(quint64 id, const QByteArray &bytes)
{
    QMutexLocker lock(&_mutex);
    qsizetype done = 0;
    // _running covers a job already taken off the queue, which an empty queue alone would hide.
    if (!_running && _queue.isEmpty())
        done = _port.writeAvailable(bytes);
    if (done < bytes.size()) {
        _queue.enqueue({id, bytes.mid(done), _generation, 0});
        _wake.wakeOne();
    }
    return done;
}

void SendWriter::sendBreak(int ms)
{
    QMutexLocker lock(&_mutex);
    _queue.enqueue({0, QByteArray(), _generation, ms});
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
    // Queued jobs stay in the queue; run() finds their number outdated and reports each as
    // cancelled.
    ++_generation;
    if (_running) {
        _stop = true; // before the wake-up, so a write that drains it still sees the cancel
        _port.cancelWrite();
        _breakWake.wakeAll();
    }
    while (_running)
        _idle.wait(&_mutex);
}

void SendWriter::join()
{
    {
        QMutexLocker lock(&_mutex);
        _alive = false;
    }
    cancel();
    // An idle thread sleeps on _wake, which cancel() does not signal.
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
            // Reached only once _alive is false, so stale jobs still get their signals before the
            // thread ends.
            if (_queue.isEmpty())
                return;
            const Job job = _queue.dequeue();
            if (job.generation != _generation) {
                if (job.breakMs > 0)
                    emit breakDone(QString());
                else
                    emit finished(job.id, true, QString());
                continue;
            }
            _running = true;
            // Reset under the mutex together with _running, so an earlier cancel cannot stop this
            // job and a later one is not lost.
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
    qsizetype done = 0;
    while (done < job.bytes.size()) {
        const QByteArray piece = job.bytes.mid(done, pieceSize(_port.baudRate()));
        qsizetype sent = 0;
        try {
            _port.write(piece, &sent, &_stop);
        } catch (const Failure &e) {
            // Reports the part of the failed piece that went out, so the receiver's count is
            // complete before finished().
            if (sent > 0)
                emit progress(job.id, sent);
            emit finished(job.id, _stop, _stop ? QString() : e.message());
            return;
        }
        done += sent;
        emit progress(job.id, sent);
    }
    emit finished(job.id, false, QString());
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
    // A cancel that came during setBreak(true) is seen here before the first wait.
    while (!_stop && !deadline.hasExpired())
        _breakWake.wait(&_mutex, deadline);
    // Also reached after a cancel, so the line is not left in break.
    _mutex.unlock();
    const bool ended = _port.setBreak(false);
    _mutex.lock();
    emit breakDone(ended ? QString() : QStringLiteral("The device did not end the break."));
}
