// tests/lrzszdevice.h — an lrzsz program (sz, rz, sx, rx, sb, rb) playing the device on a pseudo-terminal's
// master side: its standard input and output are joined to the master through the test's event loop. It
// is ended by its own process id; stop(), stopAnswering() and interrupt() act on that id alone.
#pragma once

#include "tests/ptypair.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>

class LrzszDevice
{
public:
    // Starts `program` with `arguments` in `folder`, speaking through `pty`'s master.
    LrzszDevice(PtyPair &pty, const QString &program, const QStringList &arguments, const QString &folder)
        : _pty(pty), _toPty(pty.masterFd(), QSocketNotifier::Write),
          _fromPty(pty.masterFd(), QSocketNotifier::Read)
    {
        _process.setWorkingDirectory(folder);
        _process.setStandardErrorFile(QProcess::nullDevice());
        _toPty.setEnabled(false);
        QObject::connect(&_process, &QProcess::readyReadStandardOutput, [this] {
            _pending += _process.readAllStandardOutput();
            flush();
        });
        QObject::connect(&_toPty, &QSocketNotifier::activated, [this] { flush(); });
        QObject::connect(&_fromPty, &QSocketNotifier::activated, [this] {
            const QByteArray bytes = _pty.readAll();
            if (!bytes.isEmpty() && _process.state() == QProcess::Running)
                _process.write(bytes);
        });
        _process.start(program, arguments);
        _process.waitForStarted();
    }
    ~LrzszDevice() { stop(); }
    LrzszDevice(const LrzszDevice &) = delete;
    LrzszDevice &operator=(const LrzszDevice &) = delete;

    qint64 pid() const { return _process.processId(); }
    bool running() const { return _process.state() == QProcess::Running; }
    // The exit status once it ended by itself, -1 while running or when it was killed.
    int exitCode() const
    {
        return _process.state() == QProcess::NotRunning && _process.exitStatus() == QProcess::NormalExit
                   ? _process.exitCode()
                   : -1;
    }
    // Freezes it: it reads and answers nothing more, as a device that hangs.
    void stopAnswering() { ::kill(pid_t(pid()), SIGSTOP); }
    // The user's Ctrl+C on the device side.
    void interrupt() { ::kill(pid_t(pid()), SIGINT); }
    void stop()
    {
        if (_process.state() == QProcess::NotRunning)
            return;
        ::kill(pid_t(pid()), SIGKILL);
        _process.waitForFinished(5000);
    }

private:
    void flush()
    {
        while (!_pending.isEmpty()) {
            const ssize_t n = ::write(_pty.masterFd(), _pending.constData(), size_t(_pending.size()));
            if (n <= 0)
                break;
            _pending.remove(0, int(n));
        }
        _toPty.setEnabled(!_pending.isEmpty());
    }

    PtyPair &_pty;
    QProcess _process;
    QSocketNotifier _toPty;
    QSocketNotifier _fromPty;
    QByteArray _pending; // the program's output the pty has not taken yet
};

// Runs the event loop until `done` or the time is up. (QTest::qWaitFor sleeps between its turns, which
// would pace a protocol that answers each block.)
template <typename Done> bool runUntil(Done done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (done() || clock.elapsed() > ms)
            loop.quit();
    });
    look.start(5);
    if (!done())
        loop.exec();
    return done();
}
