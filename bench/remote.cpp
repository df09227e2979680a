// bench/remote.cpp — a remote port's throughput on localhost against the pseudo-terminal path: the same
// bytes through the link's receiver (device to Kolvane) and through the port's write (Kolvane to
// device), once opening the pseudo-terminal itself, once through ser2net in raw mode, once through
// ser2net with RFC 2217 (random bytes, so about one in 256 is an escaped IAC), and once as raw TCP from
// the benchmark's own socket, which shows the network port's own cost without ser2net's.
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

#include <fcntl.h>

namespace
{

struct Rates {
    double receive = 0; // MiB/s
    double send = 0;
};

// All of `bytes` into a non-blocking descriptor.
void writeAll(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0) {
            done += n;
        } else {
            pollfd p{fd, POLLOUT, 0};
            if (poll(&p, 1, 5000) <= 0)
                return;
        }
    }
}

// The device (a pseudo-terminal's master or a socket): writes `bytes` (receive run) or reads until it
// has that many (send run).
double receiveRun(int deviceFd, LinkControl &link, const QByteArray &bytes)
{
    qint64 got = 0;
    const auto connection = QObject::connect(&link.reader(), &ReaderThread::read, [&](const RxChunk &chunk) {
        got += chunk.data.size();
        link.reader().chunkShown(chunk.data.size());
    });
    QElapsedTimer clock;
    clock.start();
    std::thread device([&] { writeAll(deviceFd, bytes); });
    while (got < bytes.size() && clock.elapsed() < 120000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const double seconds = clock.nsecsElapsed() / 1e9;
    device.join();
    QObject::disconnect(connection);
    return got == bytes.size() ? bytes.size() / 1048576.0 / seconds : 0;
}

double sendRun(int deviceFd, LinkControl &link, const QByteArray &bytes)
{
    std::atomic<qint64> got{0};
    std::thread device([&] {
        char buffer[65536];
        QElapsedTimer quiet;
        quiet.start();
        while (got < bytes.size() && quiet.elapsed() < 10000) {
            pollfd p{deviceFd, POLLIN, 0};
            if (poll(&p, 1, 100) > 0) {
                const ssize_t n = ::read(deviceFd, buffer, sizeof buffer);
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
    int deviceFd = pty.masterFd();
    int listener = -1;
    if (kind == QLatin1String("socket")) {
        listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address);
        socklen_t size = sizeof address;
        getsockname(listener, reinterpret_cast<sockaddr *>(&address), &size);
        listen(listener, 1);
        port = QStringLiteral("socket://127.0.0.1:%1").arg(ntohs(address.sin_port));
    } else if (kind != QLatin1String("pty")) {
        server = std::make_unique<Ser2net>(pty.slavePath(), kind == QLatin1String("rfc2217"));
        if (!server->start()) {
            std::fprintf(stderr, "ser2net would not start\n");
            return {};
        }
        port = server->url();
    }
    LinkControl link;
    link.open({port, QStringLiteral("4000000")});
    if (listener >= 0) {
        deviceFd = accept(listener, nullptr, nullptr);
        fcntl(deviceFd, F_SETFL, O_NONBLOCK);
    }
    QByteArray bytes(mebibytes << 20, 0);
    QRandomGenerator generator(7);
    generator.fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
    Rates best;
    for (int i = 0; i < runs; ++i) {
        best.receive = std::max(best.receive, receiveRun(deviceFd, link, bytes));
        best.send = std::max(best.send, sendRun(deviceFd, link, bytes));
    }
    link.close();
    if (listener >= 0) {
        ::close(deviceFd);
        ::close(listener);
    }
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
    const struct {
        const char *kind;
        const char *name;
    } paths[] = {{"pty", "pseudo-terminal"},
                 {"raw", "ser2net raw TCP, localhost"},
                 {"rfc2217", "ser2net RFC 2217, localhost"},
                 {"socket", "raw TCP without ser2net"}};
    for (const auto &path : paths) {
        const Rates r = measure(QString::fromLatin1(path.kind), mebibytes, runs);
        std::printf("%-28s %14.1f %14.1f\n", path.name, r.receive, r.send);
        std::fflush(stdout);
    }
    return 0;
}
