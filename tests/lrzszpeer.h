// tests/lrzszpeer.h — lrzsz's sz or rz as the device: a child process whose standard input and output
// are a pseudo-terminal's slave end, ended by its own process id; and the loop that runs a transfer
// engine against it over the master end.
#pragma once

#include "tests/ptypair.h"
#include "tests/transferhost.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>

#include <poll.h>
#include <signal.h>
#include <unistd.h>

class LrzszPeer
{
public:
    // Runs `program` (sz, rz, sb, rb...) with args in folder, on the pty's slave end.
    LrzszPeer(const PtyPair &pty, const QString &program, const QStringList &args, const QString &folder)
    {
        _process.setWorkingDirectory(folder);
        _process.setStandardInputFile(pty.slavePath());
        _process.setStandardOutputFile(pty.slavePath());
        _process.setStandardErrorFile(QProcess::nullDevice());
        _process.start(program, args);
        _process.waitForStarted(5000);
    }
    ~LrzszPeer()
    {
        if (_process.state() != QProcess::NotRunning) {
            signal(SIGCONT);
            signal(SIGKILL);
            _process.waitForFinished(5000);
        }
    }
    LrzszPeer(const LrzszPeer &) = delete;
    LrzszPeer &operator=(const LrzszPeer &) = delete;

    bool started() const { return _process.state() == QProcess::Running; }
    void signal(int number) const
    {
        if (_process.processId() > 0)
            ::kill(pid_t(_process.processId()), number);
    }
    // Whether it ended by itself within the time, and how. What it writes meanwhile is read from the
    // pty's master and dropped, as the program's log would take it, so it never blocks on a full line.
    bool ended(const PtyPair &pty, int timeoutMs)
    {
        QElapsedTimer clock;
        clock.start();
        char buffer[4096];
        while (_process.state() != QProcess::NotRunning && clock.elapsed() < timeoutMs) {
            while (::read(pty.masterFd(), buffer, sizeof buffer) > 0) {
            }
            _process.waitForFinished(10);
        }
        return _process.state() == QProcess::NotRunning;
    }
    int exitCode() const { return _process.exitCode(); }

private:
    QProcess _process;
};

// The device end of the line as the engine sees it: the pty's master, unpaced.
struct PtyLine {
    int fd;
    qsizetype read(char *data, qsizetype max) { return ::read(fd, data, size_t(max)); }
    qsizetype write(const char *data, qsizetype n) { return ::write(fd, data, size_t(n)); }
};

// Runs the engine over the line until it ends or the time is up, as the program's transfer session does:
// what the device sent goes to received(), the host's queue goes out as the line takes it, and tick()
// runs every round. during(ms) runs every round too, for the test to act on the transfer. What the engine
// writes last (an abort, "OO") still goes out afterwards.
template <typename Line, typename During>
void driveTransfer(Line &line, TransferEngine &engine, TestTransferHost &host, int timeoutMs, During during)
{
    QElapsedTimer clock;
    clock.start();
    engine.start(clock.elapsed());
    char buffer[16384];
    auto flush = [&] {
        if (host.out.isEmpty())
            return;
        const qsizetype n = line.write(host.out.constData(), host.out.size());
        if (n > 0) {
            host.out.remove(0, int(n));
            if (host.out.isEmpty())
                engine.tick(clock.elapsed());
        }
    };
    while (engine.state() == TransferEngine::State::Running && clock.elapsed() < timeoutMs) {
        pollfd p{line.fd, short(POLLIN | (host.out.isEmpty() ? 0 : POLLOUT)), 0};
        poll(&p, 1, 2);
        const qsizetype n = line.read(buffer, sizeof buffer);
        if (n > 0)
            engine.received(buffer, n, clock.elapsed());
        flush();
        engine.tick(clock.elapsed());
        during(clock.elapsed());
    }
    const qint64 ended = clock.elapsed();
    while (!host.out.isEmpty() && clock.elapsed() - ended < 2000) {
        pollfd p{line.fd, POLLOUT, 0};
        poll(&p, 1, 10);
        flush();
    }
}

template <typename Line>
void driveTransfer(Line &line, TransferEngine &engine, TestTransferHost &host, int timeoutMs)
{
    driveTransfer(line, engine, host, timeoutMs, [](qint64) {});
}
