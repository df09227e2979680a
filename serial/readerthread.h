// serial/readerthread.h — the receiver: reads the open port on its own thread and posts one chunk per
// burst of bytes that arrive close together.
#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QThread>
#include <QVector>

#include <atomic>
#include <utility>

class SerialPort;

// A read within a burst after its first: where its bytes begin in the burst's data, and its local time
// of day in microseconds since midnight.
struct RxRead {
    int offset = 0;
    qint64 tsUsec = -1;
};

// A received burst: the local time of day of its first read in microseconds since midnight
// (-1 while timestamps were off), and at least one byte. While timestamps are on and read times are asked
// for, the reads after the first are kept too: a device line that starts inside a long burst takes the
// time of the read it came in.
struct RxChunk {
    RxChunk() = default;
    RxChunk(qint64 ts, QByteArray bytes) : tsUsec(ts), data(std::move(bytes)) {}

    qint64 tsUsec = -1;
    QByteArray data;
    QVector<RxRead> laterReads;
};
Q_DECLARE_METATYPE(RxChunk)

// 42 character times at the given line settings, held between 5 ms and 200 ms (seconds).
double calcWaitTime(int baud, int dataBits, char parity, double stopBits);

class ReaderThread : public QThread
{
    Q_OBJECT
public:
    explicit ReaderThread(QObject *parent = nullptr);
    ~ReaderThread() override;

    void setPort(SerialPort *port);
    void setTimestampEnable(bool enabled);
    // Whether a chunk keeps the times of its later reads (while timestamps are on).
    void setReadTimesKept(bool kept);
    // Off: each read is posted at once instead of gathering a burst, for a file transfer, whose
    // protocol answers every block and would wait a burst's quiet time for each.
    void setGathering(bool on) { _gathering = on; }
    double calcWaitTime() const;
    void start(Priority priority = InheritPriority);
    // Clears the run flag, cancels the pending read and waits for the loop to end (promptly).
    void join();
    // The GUI has shown this many posted bytes; the receiver holds back while too many wait.
    void chunkShown(qint64 bytes);

signals:
    void read(const RxChunk &chunk);
    void exception(const QString &message);

protected:
    void run() override;

private:
    void post(const RxChunk &chunk);

    std::atomic<bool> _alive{false};
    std::atomic<bool> _ts_enabled{false};
    std::atomic<bool> _read_times{false};
    std::atomic<bool> _gathering{true};
    std::atomic<qint64> _unshown{0};
    SerialPort *_serialport = nullptr;
};
