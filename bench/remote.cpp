// bench/remote.cpp — a remote port's throughput on localhost against the pseudo-terminal path: the same
// bytes through the link's receiver (device to Kolvane) and through the port's write (Kolvane to
// device), once opening the pseudo-terminal itself, once through ser2net in raw mode, once through
// ser2net with RFC 2217 (random bytes, so about one in 256 is an escaped IAC).
// Usage: remote [MiB per run] [runs]   (default 32 and 3; the best run of each is shown)
#include "../tests/ptypair.h"
#include "../tests/ser2net.h"
#include "serial/linkcontrol.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>

namespace
{

struct Rates {
    double receive = 0; // MiB/s
    double send = 0;
};

// The device on the master: writes `bytes` (receive run) or reads until it has that many (send run).
double receiveRun(PtyPair &pty, LinkControl &link, const QByteArray &bytes)
{
    qint64 got = 0;
    const auto connection = QObject::connect(&link.reader(), &ReaderThread::read, [&](const RxChunk &chunk) {
        got += chunk.data.size();
        link.reader().chunkShown(chunk.data.size());
    });
    QElapsedTimer clock;
    clock.start();
    std::thread device([&] { pty.write(bytes); });
    while (got < bytes.size() && clock.elapsed() < 120000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const double seconds = clock.nsecsElapsed() / 1e9;
    device.join();
    QObject::disconnect(connection);
    return got == bytes.size() ? bytes.size() / 1048576.0 / seconds : 0;
}

double sendRun(PtyPair &pty, LinkControl &link, const QByteArray &bytes)
{
    std::atomic<qint64> got{0};
    std::thread device([&] {
        char buffer[65536];
        QElapsedTimer quiet;
        quiet.start();
        while (got < bytes.size() && quiet.elapsed() < 10000) {
            pollfd p{pty.masterFd(), POLLIN, 0};
            if (poll(&p, 1, 100) > 0) {
                const ssize_t n = ::read(pty.masterFd(), buffer, sizeof buffer);
                if (n > 0) {
                    got += n;
                    quiet.restart();
                }
            }
        }
    });
    QElapsedTimer clock;
    clock.start();
    link.port().write(bytes);
    device.join();
    const double seconds = clock.nsecsElapsed() / 1e9;
    return got == bytes.size() ? bytes.size() / 1048576.0 / seconds : 0;
}

Rates measure(const QString &kind, int mebibytes, int runs)
{
    PtyPair pty;
    std::unique_ptr<Ser2net> server;
    QString port = pty.slavePath();
    if (kind != QLatin1String("pty")) {
        server = std::make_unique<Ser2net>(pty.slavePath(), kind == QLatin1String("rfc2217"));
        if (!server->start()) {
            std::fprintf(stderr, "ser2net would not start\n");
            return {};
        }
        port = server->url();
    }
    LinkControl link;
    link.open({port, QStringLiteral("4000000")});
    QByteArray bytes(mebibytes << 20, 0);
    QRandomGenerator generator(7);
    generator.fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
    Rates best;
    for (int i = 0; i < runs; ++i) {
        best.receive = std::max(best.receive, receiveRun(pty, link, bytes));
        best.send = std::max(best.send, sendRun(pty, link, bytes));
    }
    link.close();
    return best;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    qputenv("PATH", qgetenv("PATH") + ":/usr/sbin");
    const int mebibytes = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 32;
    const int runs = argc > 2 ? std::max(1, QByteArray(argv[2]).toInt()) : 3;
    std::printf("%d MiB of random bytes, best of %d runs\n", mebibytes, runs);
    std::printf("%-28s %14s %14s\n", "path", "receive MiB/s", "send MiB/s");
    for (const char *kind : {"pty", "raw", "rfc2217"}) {
        const Rates r = measure(QString::fromLatin1(kind), mebibytes, runs);
        const char *name = QByteArray(kind) == "pty"   ? "pseudo-terminal"
                           : QByteArray(kind) == "raw" ? "ser2net raw TCP, localhost"
                                                       : "ser2net RFC 2217, localhost";
        std::printf("%-28s %14.1f %14.1f\n", name, r.receive, r.send);
    }
    return 0;
}
