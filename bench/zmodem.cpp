// bench/zmodem.cpp — ZMODEM's effective throughput over a pty paced like a 115200-baud line (11520
// bytes a second each way): Kolvane's sender to lrzsz's rz, and lrzsz's sz to Kolvane's receiver, each
// with a file of random bytes (256 KiB by default, about 23 s a direction); the figure is the file's
// bytes over the time from the engine's start to its end, against the line's rate.
// Usage: zmodem [--kb N] [--baud B]
#include "../tests/lrzszpeer.h"
#include "../tests/pacedline.h"
#include "transfer/zmodem.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace
{

struct Run {
    bool whole;
    double seconds;
};

Run sendToRz(const QByteArray &bytes, qint64 rate)
{
    QTemporaryDir folder;
    PtyPair pty;
    LrzszPeer rz(pty, QStringLiteral("rz"), {QStringLiteral("-b"), QStringLiteral("-y")}, folder.path());
    TestTransferHost host;
    auto engine = makeZmodemSender(host, {memorySource(QStringLiteral("bench.bin"), bytes)});
    PacedLine line(pty.masterFd(), rate);
    QElapsedTimer clock;
    clock.start();
    driveTransfer(line, *engine, host, 600000);
    const double seconds = clock.nsecsElapsed() / 1e9;
    rz.ended(pty, 5000);
    QFile file(folder.filePath(QStringLiteral("bench.bin")));
    const bool whole = engine->state() == TransferEngine::State::Done && file.open(QIODevice::ReadOnly) &&
                       file.readAll() == bytes;
    return {whole, seconds};
}

Run receiveFromSz(const QByteArray &bytes, qint64 rate)
{
    QTemporaryDir device;
    QTemporaryDir folder;
    PtyPair pty;
    {
        QFile file(device.filePath(QStringLiteral("bench.bin")));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return {false, 0};
    }
    LrzszPeer sz(pty, QStringLiteral("sz"), {QStringLiteral("-b"), QStringLiteral("bench.bin")},
                 device.path());
    TestTransferHost host(folder.path());
    auto engine = makeZmodemReceiver(host);
    PacedLine line(pty.masterFd(), rate);
    QElapsedTimer clock;
    clock.start();
    driveTransfer(line, *engine, host, 600000);
    const double seconds = clock.nsecsElapsed() / 1e9;
    sz.ended(pty, 5000);
    QFile file(folder.filePath(QStringLiteral("bench.bin")));
    const bool whole = engine->state() == TransferEngine::State::Done && file.open(QIODevice::ReadOnly) &&
                       file.readAll() == bytes;
    return {whole, seconds};
}

void print(const char *direction, const Run &run, qint64 size, qint64 rate)
{
    const double throughput = run.seconds > 0 ? size / run.seconds : 0;
    std::printf("%-22s %9lld %8.2f %10.0f %7.1f %%  %s\n", direction, static_cast<long long>(size),
                run.seconds, throughput, 100.0 * throughput / double(rate),
                run.whole ? "whole" : "NOT WHOLE");
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    int kb = 256;
    int baud = 115200;
    const QStringList args = QCoreApplication::arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--kb"))
            kb = std::max(1, args[++i].toInt());
        else if (args[i] == QLatin1String("--baud"))
            baud = std::max(300, args[++i].toInt());
    }
    const qint64 rate = baud / 10; // 8N1: ten bits a byte
    const QByteArray bytes = testBytes(qsizetype(kb) * 1024);
    std::printf("ZMODEM over a pty paced at %d baud (%lld bytes/s each way), %d KiB of random bytes\n", baud,
                static_cast<long long>(rate), kb);
    std::printf("%-22s %9s %8s %10s %9s\n", "direction", "bytes", "seconds", "bytes/s", "of line");
    print("Kolvane -> rz", sendToRz(bytes, rate), bytes.size(), rate);
    print("sz -> Kolvane", receiveFromSz(bytes, rate), bytes.size(), rate);
    return 0;
}
