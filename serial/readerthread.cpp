// serial/readerthread.cpp — the receive loop: one chunk per burst of bytes that arrive close together.
#include "serial/readerthread.h"
#include "serial/serialport.h"

#include "log/pane/logtext.h"

#include <algorithm>
#include <chrono>
#include <exception>

namespace
{

const int CHUNK_LIMIT = 4096;
// Received bytes posted but not yet shown. Past this the receiver stops reading for a moment, so a
// device faster than the display is held back by the system's own flow control (the driver's buffer,
// USB, the pseudo-terminal) instead of piling up in memory. No byte is dropped.
const qint64 BACKLOG_LIMIT = 4 * 1024 * 1024;
const double BACKLOG_PAUSE = 0.005;
// A tty hands over at most its line-discipline buffer (4 KiB less one byte) per read. A read that
// returns that much found the buffer full: more bytes are already waiting behind it, so the wait that
// lets a burst gather is skipped. The chunk still closes after the wait time of quiet or past 4096 bytes.
const int DRIVER_BUFFER_FULL = 4095;
// How often, in parts of the wait, the receiver looks at the driver's buffer while it waits once a few
// bytes are there, and how fast a device must be to make it look: one that sends this much in a wait
// may fill the buffer before the wait is over. Slower streams sleep the wait in one piece, as cheap as
// ever.
const int WAIT_LOOKS = 8;
const double WAIT_LOOK_MIN = 0.0005;
const int FAST_BYTES_PER_WAIT = 1024;

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double secondsUntil(std::chrono::steady_clock::time_point end)
{
    return -secondsSince(end);
}

// The waits while one chunk gathers.
struct Waits {
    SerialPort &port;
    const std::atomic<bool> &alive;
    double w;
    bool fastDevice; // the previous chunk came at FAST_BYTES_PER_WAIT or more

    // Sleeps the wait time. For a fast device (or after a large read) the sleep ends early once the
    // driver holds enough bytes to carry the chunk past 4096, or holds a full buffer less what the
    // last read took from it: waiting on would not change where the chunk ends, it would only hold
    // the device back (a pseudo-terminal or a USB port buffers a few KiB). A one-byte first read, which
    // a busy device meets whenever the receiver comes back before the driver refilled its buffer,
    // leaves 4094 bytes: they count as full. The receiver wakes with the first byte and then looks:
    // a buffer refills within microseconds of a read, far sooner than a look would notice.
    void gather(int lastRead, int chunkSize)
    {
        if (!fastDevice && lastRead < FAST_BYTES_PER_WAIT) {
            port.waitCancellable(w);
            return;
        }
        const int enough = std::max(1, std::min(DRIVER_BUFFER_FULL - lastRead, CHUNK_LIMIT + 1 - chunkSize));
        const double look = std::max(WAIT_LOOK_MIN, w / WAIT_LOOKS);
        const auto end =
            std::chrono::steady_clock::now() +
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(w));
        for (double left = w; left > 0 && alive; left = secondsUntil(end)) {
            if (!port.waitForBytes(left) || port.bytesWaiting() >= enough)
                return;
            port.waitCancellable(std::min(look, secondsUntil(end)));
        }
    }

    // The wait after a read, skipped when that read drained a full buffer. Returns whether it waited.
    bool unlessFull(const QByteArray &got, int chunkSize)
    {
        if (got.size() >= DRIVER_BUFFER_FULL)
            return false;
        gather(got.size(), chunkSize);
        return true;
    }
};

} // namespace

double calcWaitTime(int baud, int dataBits, char parity, double stopBits)
{
    if (baud <= 0)
        return 0.2; // no line time to scale by: wait the longest
    const double bits = 1 + dataBits + (parity == 'N' ? 0 : 1) + stopBits;
    const double t = 42.0 * bits / baud;
    return std::min(0.2, std::max(0.005, t));
}

ReaderThread::ReaderThread(QObject *parent) : QThread(parent)
{
    qRegisterMetaType<RxChunk>("RxChunk");
}

ReaderThread::~ReaderThread()
{
    join();
}

void ReaderThread::setPort(SerialPort *port)
{
    _serialport = port;
}

void ReaderThread::setTimestampEnable(bool enabled)
{
    _ts_enabled = enabled;
}

void ReaderThread::setReadTimesKept(bool kept)
{
    _read_times = kept;
}

double ReaderThread::calcWaitTime() const
{
    if (!_serialport)
        return ::calcWaitTime(0, 8, 'N', 1);
    return ::calcWaitTime(_serialport->baudRate(), _serialport->dataBits(), _serialport->parity(),
                          _serialport->stopBits());
}

void ReaderThread::chunkShown(qint64 bytes)
{
    _unshown -= bytes;
}

void ReaderThread::start(Priority priority)
{
    if (_alive.exchange(true))
        return;
    QThread::start(priority);
}

void ReaderThread::join()
{
    if (_alive.exchange(false) && _serialport)
        _serialport->cancelRead();
    if (isRunning())
        wait();
}

void ReaderThread::run()
{
    // Outside the try: bytes gathered before a failure are still posted, ahead of the failure.
    RxChunk chunk;
    if (!_serialport) {
        emit exception(QStringLiteral("The receiver has no port"));
        return;
    }
    try {
        SerialPort &port = *_serialport;
        double bytesPerWait = 0; // how fast the previous chunk came
        while (_alive) {
            while (_alive && _unshown > BACKLOG_LIMIT)
                port.waitCancellable(BACKLOG_PAUSE);
            chunk = RxChunk();
            QByteArray got = port.read(std::max(port.bytesWaiting(), 1));
            const auto firstRead = std::chrono::steady_clock::now();
            chunk.data = got;
            const double w = calcWaitTime();
            Waits waits{port, _alive, w, bytesPerWait >= FAST_BYTES_PER_WAIT};
            chunk.tsUsec = _ts_enabled ? localTimeOfDayUsec() : -1;
            if (!_alive)
                return; // stopped while reading: that read's bytes go with the closed port
            bool waited = _gathering && waits.unlessFull(got, chunk.data.size());
            // Each turn looks at the stop flag: a steady slow stream never goes quiet for a whole wait.
            while (_alive && _gathering) {
                const int waiting = port.bytesWaiting();
                if (waiting <= 0) {
                    if (waited)
                        break; // a whole wait without a byte ends the burst
                    waits.gather(got.size(), chunk.data.size());
                    waited = true;
                    continue;
                }
                got = port.read(waiting);
                if (chunk.tsUsec >= 0 && _read_times)
                    chunk.laterReads.append(RxRead{int(chunk.data.size()), localTimeOfDayUsec()});
                chunk.data += got;
                if (chunk.data.size() > CHUNK_LIMIT)
                    break;
                waited = waits.unlessFull(got, chunk.data.size());
            }
            // A stop during gathering still posts what was gathered: those bytes were received.
            post(chunk);
            bytesPerWait = chunk.data.size() * w / std::max(w, secondsSince(firstRead));
            chunk = RxChunk();
        }
    } catch (const std::exception &e) {
        post(chunk);
        const auto *failure = dynamic_cast<const Failure *>(&e);
        emit exception(failure ? failure->message() : QString::fromLocal8Bit(e.what()));
    } catch (...) {
        post(chunk);
        emit exception(QStringLiteral("Unknown failure in the receiver"));
    }
}

void ReaderThread::post(const RxChunk &chunk)
{
    if (chunk.data.isEmpty())
        return;
    _unshown += chunk.data.size();
    emit read(chunk);
}
