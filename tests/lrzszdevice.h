// tests/lrzszdevice.h — an lrzsz program (sz, rz, sx, rx, sb, rb) playing the device on a pseudo-terminal's
// master side, through a relay that holds little, optionally at a line's pace. It is ended by its own
// process id; stop(), stopAnswering() and cancel() act on that id alone.
#pragma once

#include "tests/ptypair.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QStandardPaths>
#include <QStringList>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

class LrzszDevice
{
public:
    // Starts `program` with `arguments` in `folder`. A thread carries its standard output to the pty's
    // master and the master's bytes to its standard input, holding a few KiB each way at most, so that a
    // fast program waits for the line as on a real one; with `bytesPerSecond` each way at that pace.
    LrzszDevice(PtyPair &pty, const QString &program, const QStringList &arguments, const QString &folder,
                double bytesPerSecond = 0)
        : _master(pty.masterFd()), _pace(bytesPerSecond)
    {
        // Everything the child needs is made before the fork: a threaded process's child only calls exec.
        const QByteArray path = QFile::encodeName(QStandardPaths::findExecutable(program));
        const QByteArray where = QFile::encodeName(folder);
        std::vector<QByteArray> args{path};
        for (const QString &arg : arguments)
            args.push_back(arg.toLocal8Bit());
        std::vector<char *> argv;
        for (QByteArray &arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0)
            return;
        ::signal(SIGPIPE, SIG_IGN); // the relay's write to a program that ended fails, and says so

        _pid = fork();
        if (_pid == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            const int null = ::open("/dev/null", O_WRONLY);
            dup2(null, 2);
            for (int fd = 3; fd < 1024; ++fd)
                ::close(fd);
            // lrzsz times its reads with SIGALRM: a mask or a handler of ours must not reach it.
            sigset_t none;
            sigemptyset(&none);
            sigprocmask(SIG_SETMASK, &none, nullptr);
            for (const int sig : {SIGALRM, SIGINT, SIGTERM, SIGPIPE, SIGCHLD})
                ::signal(sig, SIG_DFL);
            if (chdir(where.constData()) == 0)
                execv(argv[0], argv.data());
            _exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        _toProgram = in[1];
        _fromProgram = out[0];
        fcntl(_toProgram, F_SETFL, fcntl(_toProgram, F_GETFL) | O_NONBLOCK);
        fcntl(_fromProgram, F_SETFL, fcntl(_fromProgram, F_GETFL) | O_NONBLOCK);
        _relay = std::thread([this] { relay(); });
    }
    ~LrzszDevice()
    {
        stop();
        _running = false;
        if (_relay.joinable())
            _relay.join();
        ::close(_toProgram);
        ::close(_fromProgram);
    }
    LrzszDevice(const LrzszDevice &) = delete;
    LrzszDevice &operator=(const LrzszDevice &) = delete;

    bool running()
    {
        if (_pid > 0 && !_ended && waitpid(_pid, &_status, WNOHANG) == _pid)
            _ended = true;
        return _pid > 0 && !_ended;
    }
    // The exit status once it ended by itself, -1 while running or when a signal ended it.
    int exitCode() { return !running() && _ended && WIFEXITED(_status) ? WEXITSTATUS(_status) : -1; }
    // Freezes it: it reads and answers nothing more, as a device that hangs.
    void stopAnswering() { ::kill(_pid, SIGSTOP); }
    // The device's own cancel: told to end, lrzsz sends its abort first (sz does not on SIGINT).
    void cancel() { ::kill(_pid, SIGTERM); }
    void stop()
    {
        if (!running())
            return;
        ::kill(_pid, SIGKILL);
        waitpid(_pid, &_status, 0);
        _ended = true;
    }

private:
    // One way of the line: bytes read from `from` wait here until `to` takes them (and, paced, until
    // their time has come).
    struct Way {
        int from, to;
        QByteArray held;
        double carried = 0; // bytes, paced
    };

    void relay()
    {
        using Clock = std::chrono::steady_clock;
        const auto start = Clock::now();
        Way up{_fromProgram, _master, {}, 0}, down{_master, _toProgram, {}, 0};
        char buffer[4096];
        while (_running) {
            const double due = std::chrono::duration<double>(Clock::now() - start).count() * _pace + 16;
            bool moved = false;
            for (Way *way : {&up, &down}) {
                ssize_t n;
                if (way->held.size() < 4096 && (n = ::read(way->from, buffer, sizeof buffer)) > 0) {
                    way->held.append(buffer, int(n));
                    moved = true;
                }
                const qsizetype now =
                    _pace > 0 ? qsizetype(std::min<double>(double(way->held.size()), due - way->carried))
                              : way->held.size();
                if (now > 0 && (n = ::write(way->to, way->held.constData(), size_t(now))) > 0) {
                    way->held.remove(0, int(n));
                    way->carried += double(n);
                    moved = true;
                }
                if (way->held.isEmpty()) // an idle line banks no time for a later burst
                    way->carried = std::max(way->carried, due - 16);
            }
            if (!moved || _pace > 0)
                std::this_thread::sleep_for(std::chrono::microseconds(moved ? 500 : 200));
        }
    }

    const int _master;
    const double _pace;
    pid_t _pid = -1;
    bool _ended = false;
    int _status = 0;
    int _toProgram = -1;
    int _fromProgram = -1;
    std::atomic<bool> _running{true};
    std::thread _relay;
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
