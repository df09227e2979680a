// bench/transfer.cpp — the effective throughput of file transfers at 115200 baud: lrzsz plays the device
// on a pseudo-terminal whose bytes a paced relay carries at the line's pace both ways (11,520 bytes a
// second, 8N1), and the program's own path (port, receiver, writer, transfer session) sends to it and
// receives from it. Prints each protocol's time for a file of random bytes and its share of the line rate.
// The whole transfer's time holds the protocols' own waits at its start and end (lrzsz's rb waits about a
// second before its first request, and again before it answers an EOT and asks for the next file); the
// data's rate is that of the file's blocks from the first acknowledged to the last.
// Usage: transfer [--kb N]   (default 128: about 12 s a transfer)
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

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

const int BAUD = 115200;
const double LINE_BYTES_PER_SECOND = BAUD / 10.0; // start bit, 8 data bits, stop bit

// An lrzsz program whose standard input and output a thread carries to and from the pty's master, each
// way no faster than the line rate.
class PacedDevice
{
public:
    PacedDevice(PtyPair &pty, const QStringList &command, const QString &folder) : _pty(pty)
    {
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0)
            return;
        _pid = fork();
        if (_pid == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            const int null = ::open("/dev/null", O_WRONLY);
            dup2(null, 2);
            if (chdir(QFile::encodeName(folder).constData()) != 0)
                _exit(127);
            std::vector<QByteArray> args;
            for (const QString &arg : command)
                args.push_back(arg.toLocal8Bit());
            std::vector<char *> argv;
            for (QByteArray &arg : args)
                argv.push_back(arg.data());
            argv.push_back(nullptr);
            execvp(argv[0], argv.data());
            _exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        _toDevice = in[1];
        _fromDevice = out[0];
        fcntl(_fromDevice, F_SETFL, fcntl(_fromDevice, F_GETFL) | O_NONBLOCK);
        fcntl(_toDevice, F_SETFL, fcntl(_toDevice, F_GETFL) | O_NONBLOCK);
        _thread = std::thread([this] { relay(); });
    }
    ~PacedDevice()
    {
        _running = false;
        if (_thread.joinable())
            _thread.join();
        if (_pid > 0) {
            ::kill(_pid, SIGKILL);
            waitpid(_pid, nullptr, 0);
        }
        ::close(_toDevice);
        ::close(_fromDevice);
    }

private:
    // Each way, bytes may pass as the line's time allows; a byte not yet due waits in its buffer.
    void relay()
    {
        using clock = std::chrono::steady_clock;
        const auto start = clock::now();
        double upSent = 0, downSent = 0; // bytes carried device→program and program→device
        QByteArray up, down;
        char buffer[4096];
        while (_running) {
            const double allowed =
                std::chrono::duration<double>(clock::now() - start).count() * LINE_BYTES_PER_SECOND + 16;
            ssize_t n;
            if (up.size() < 4096 && (n = ::read(_fromDevice, buffer, sizeof buffer)) > 0)
                up.append(buffer, int(n));
            if (down.size() < 4096 && (n = ::read(_pty.masterFd(), buffer, sizeof buffer)) > 0)
                down.append(buffer, int(n));
            const int upDue = int(std::min<double>(up.size(), allowed - upSent));
            if (upDue > 0 && (n = ::write(_pty.masterFd(), up.constData(), size_t(upDue))) > 0) {
                up.remove(0, int(n));
                upSent += double(n);
            }
            const int downDue = int(std::min<double>(down.size(), allowed - downSent));
            if (downDue > 0 && (n = ::write(_toDevice, down.constData(), size_t(downDue))) > 0) {
                down.remove(0, int(n));
                downSent += double(n);
            }
            // A line with nothing to carry does not bank its time for a later burst.
            if (up.isEmpty())
                upSent = std::max(upSent, allowed - 16);
            if (down.isEmpty())
                downSent = std::max(downSent, allowed - 16);
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    }

    PtyPair &_pty;
    pid_t _pid = -1;
    int _toDevice = -1;
    int _fromDevice = -1;
    std::atomic<bool> _running{true};
    std::thread _thread;
};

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
        PacedDevice device(program.pty, row.device, theirs.path());
        if (row.sending)
            program.session->startSend(row.protocol, {ours.filePath("data.bin")});
        else
            program.session->startReceive(row.protocol, ours.path());
        const double seconds = program.waitEnd(content.size() / LINE_BYTES_PER_SECOND * 3 + 30);
        QThread::msleep(300); // the device's program closes its file as it ends
        QFile arrived((row.sending ? theirs : ours).filePath("data.bin"));
        const bool whole = arrived.open(QIODevice::ReadOnly) && arrived.readAll() == content;
        const double rate = seconds > 0 ? content.size() / seconds : 0;
        // The first block's bytes went before its answer came.
        const double dataSeconds = program.lastProgress - program.firstProgress;
        const double dataRate = dataSeconds > 0 ? (content.size() - 1024) / dataSeconds : 0;
        std::printf(
            "%-10s %-8s %8.2f %10.0f %7.1f%% %10.0f %7.1f%%  %s\n",
            qPrintable(transferProtocolName(row.protocol)), row.sending ? "send" : "receive", seconds, rate,
            100 * rate / LINE_BYTES_PER_SECOND, dataRate, 100 * dataRate / LINE_BYTES_PER_SECOND,
            whole ? "identical" : qPrintable(QStringLiteral("NOT identical: %1").arg(program.lastLine)));
        std::fflush(stdout);
    }
    return 0;
}
