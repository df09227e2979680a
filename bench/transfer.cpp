// bench/transfer.cpp — the effective throughput of file transfers at 115200 baud: lrzsz plays the device
// on a pseudo-terminal whose bytes a paced relay (tests/lrzszdevice.h) carries at the line's pace both
// ways (11,520 bytes a second, 8N1), and the program's own path (port, receiver, writer, transfer session)
// sends to it and receives from it. Prints each transfer's time for a file of random bytes and its share
// of the line rate. That time holds the protocols' own waits at the start and the end (lrzsz's rb waits
// about a second before its first request, and again before it answers an EOT and asks for the next
// file); for XMODEM and YMODEM the data's rate, from the first block acknowledged to the last, leaves them
// out. (A ZMODEM sender's progress counts what it handed to the line, not what arrived: no data rate.)
// Usage: transfer [--kb N]   (default 128: about 12 s a transfer)
#include "../tests/lrzszdevice.h"
#include "../tests/ptypair.h"

#include "serial/readerthread.h"
#include "serial/serialport.h"
#include "transfer/transfersession.h"
#include "transmit/sendqueue.h"
#include "transmit/sendwriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <cstdio>

namespace
{

const int BAUD = 115200;
const double LINE_BYTES_PER_SECOND = BAUD / 10.0; // start bit, 8 data bits, stop bit

// The program's side: the port at 115200, its receiver posting each read, its writer and the session.
struct ProgramSide {
    PtyPair pty;
    SerialPort port;
    ReaderThread reader;
    std::unique_ptr<SendWriter> writer;
    std::unique_ptr<SendQueue> queue;
    std::unique_ptr<TransferSession> session;
    QString lastLine;
    QElapsedTimer clock;
    double firstProgress = -1, lastProgress = -1; // seconds, while the file's bytes went

    ProgramSide()
    {
        port.setPortName(pty.slavePath());
        port.setBaudRate(BAUD);
        port.open();
        reader.setPort(&port);
        reader.setGathering(false);
        writer = std::make_unique<SendWriter>(port);
        queue = std::make_unique<SendQueue>(*writer);
        session = std::make_unique<TransferSession>([this](const QByteArray &bytes) {
            PendingSend send;
            send.bytes = bytes;
            queue->add(std::move(send));
        });
        QObject::connect(&reader, &ReaderThread::read, session.get(), [this](const RxChunk &chunk) {
            session->received(chunk.data);
            reader.chunkShown(chunk.data.size());
        });
        QObject::connect(queue.get(), &SendQueue::wentOut, session.get(), &TransferSession::wentOut);
        QObject::connect(session.get(), &TransferSession::logLine, session.get(),
                         [this](const QString &line) { lastLine = line; });
        QObject::connect(session.get(), &TransferSession::progressChanged, session.get(), [this] {
            if (session->progressView().done <= 0)
                return;
            lastProgress = clock.elapsed() / 1000.0;
            if (firstProgress < 0)
                firstProgress = lastProgress;
        });
        clock.start();
        reader.start();
    }
    ~ProgramSide()
    {
        reader.join();
        writer->join();
    }

    // Seconds until the session ends, or -1 past the time allowed.
    double waitEnd(double allowedSeconds)
    {
        QElapsedTimer clock;
        clock.start();
        QEventLoop loop;
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, &loop, [&] {
            if (!session->running() || clock.elapsed() > allowedSeconds * 1000)
                loop.quit();
        });
        look.start(5);
        loop.exec();
        return session->running() ? -1 : clock.elapsed() / 1000.0;
    }
};

struct Row {
    TransferProtocol protocol;
    bool sending;
    QStringList device; // the lrzsz program and its arguments
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int kb = 128;
    for (int i = 1; i + 1 < argc; ++i)
        if (QByteArray(argv[i]) == "--kb")
            kb = QByteArray(argv[++i]).toInt();
    QByteArray content(kb * 1024, Qt::Uninitialized);
    for (int i = 0; i < content.size(); ++i)
        content[i] = char(QRandomGenerator::global()->bounded(256));

    const Row rows[] = {
        {TransferProtocol::Ymodem, true, {"rb", "-b", "-y"}},
        {TransferProtocol::Ymodem, false, {"sb", "-b", "data.bin"}},
        {TransferProtocol::Zmodem, true, {"rz", "-b", "-y"}},
        {TransferProtocol::Zmodem, false, {"sz", "-b", "data.bin"}},
    };
    std::printf("File of %d KiB of random bytes at %d baud (line rate %.0f bytes/s), lrzsz as the device\n",
                kb, BAUD, LINE_BYTES_PER_SECOND);
    std::printf("%-10s %-8s %8s %10s %8s %10s %8s  %s\n", "protocol", "way", "seconds", "bytes/s", "of line",
                "data B/s", "of line", "result");
    for (const Row &row : rows) {
        QTemporaryDir ours, theirs;
        QFile file((row.sending ? ours : theirs).filePath("data.bin"));
        file.open(QIODevice::WriteOnly);
        file.write(content);
        file.close();
        ProgramSide program;
        // The device's program starts once the transfer runs, as when the user starts it there next.
        if (row.sending)
            program.session->startSend(row.protocol, {ours.filePath("data.bin")});
        else
            program.session->startReceive(row.protocol, ours.path());
        LrzszDevice device(program.pty, row.device.first(), row.device.mid(1), theirs.path(),
                           LINE_BYTES_PER_SECOND);
        const double seconds = program.waitEnd(content.size() / LINE_BYTES_PER_SECOND * 3 + 30);
        QThread::msleep(300); // the device's program closes its file as it ends
        QFile arrived((row.sending ? theirs : ours).filePath("data.bin"));
        const bool whole = arrived.open(QIODevice::ReadOnly) && arrived.readAll() == content;
        const double rate = seconds > 0 ? content.size() / seconds : 0;
        // The first block's bytes went before its answer came.
        const double dataSeconds = program.lastProgress - program.firstProgress;
        const double dataRate = dataSeconds > 0 && row.protocol != TransferProtocol::Zmodem
                                    ? (content.size() - 1024) / dataSeconds
                                    : 0;
        const QString data =
            dataRate > 0
                ? QString::asprintf("%10.0f %7.1f%%", dataRate, 100 * dataRate / LINE_BYTES_PER_SECOND)
                : QStringLiteral("%1 %2").arg(QLatin1Char('-'), 10).arg(QLatin1Char('-'), 8);
        std::printf("%-10s %-8s %8.2f %10.0f %7.1f%% %s  %s\n",
                    qPrintable(transferProtocolName(row.protocol)), row.sending ? "send" : "receive", seconds,
                    rate, 100 * rate / LINE_BYTES_PER_SECOND, qPrintable(data),
                    whole ? "identical"
                          : qPrintable(QStringLiteral("NOT identical: %1").arg(program.lastLine)));
        std::fflush(stdout);
    }
    return 0;
}
