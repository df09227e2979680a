// transmit/sendwriter.h — writes sends to the port on a thread of its own, in the order they were
// given, so that the GUI thread never waits for the device. Each send is written in pieces, each piece
// bounded by the port's write timeout, and its progress is posted piece by piece. A file's pieces are
// read as they are written, so it never waits in memory whole.
#pragma once

#include "serial/serialport.h"
#include "transmit/sendsource.h"

#include <QByteArray>
#include <QMutex>
#include <QQueue>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <memory>

class SendWriter : public QThread
{
    Q_OBJECT
public:
    explicit SendWriter(SerialPort &port, QObject *parent = nullptr);
    ~SendWriter() override;

    // When nothing is pending, writes at once what the device takes without waiting; the rest is queued
    // behind every earlier send. Returns the bytes written at once: bytes.size() means the send is done
    // and no signal follows for it. Throws the port's failure of that first part.
    qsizetype send(quint64 id, const QByteArray &bytes);
    // Queued behind every earlier send; `source` is readied and read on the writer's thread, and
    // started() follows once it is ready, before its first byte goes out.
    void sendFile(quint64 id, std::shared_ptr<SendSource> source);
    // Holds the line in break for `ms` once the sends before it are written; sends given meanwhile wait
    // behind it. cancel() ends it early. breakDone() follows, its error empty when the device took it.
    void sendBreak(int ms);
    bool busy() const;
    // Cuts the running send short and drops the queued ones; each still ends in finished(). Returns once
    // nothing is being written, so the port may be closed next.
    void cancel();
    // Cancels and ends the thread.
    void join();

    // The size of one piece: about a tenth of a second of the line.
    static qsizetype pieceSize(int baud);

signals:
    void started(quint64 id, qint64 total);  // the send is ready: `total` bytes are about to go out
    void progress(quint64 id, qint64 bytes); // bytes of that send that just went out
    // Error empty: all went out. `fileFailed`: the error is the file's, which could not be read, and the
    // port is fine.
    void finished(quint64 id, bool cancelled, const QString &error, bool fileFailed);
    void breakDone(const QString &error);

protected:
    void run() override;

private:
    struct Job {
        quint64 id;
        std::shared_ptr<SendSource> source;
        quint64 generation; // cancels before it was queued do not touch it
        int breakMs;        // a break instead of bytes
    };
    void write(const Job &job);
    void holdBreak(int ms);

    SerialPort &_port;
    mutable QMutex _mutex;
    QWaitCondition _wake;
    QWaitCondition _idle;
    QWaitCondition _breakWake; // a break's wait, cut short by cancel()
    QQueue<Job> _queue;
    bool _running = false; // a job is being written
    bool _alive = true;
    quint64 _generation = 0;
    std::atomic<bool> _stop{false};
};
