// bench/start.cpp — start to window: the time from starting a process to the main window's first
// paint, as a user waits for it, and where it goes. Each run is a process of its own (caches warm
// after the first), started by this one; a run reports when it began its main, built the application
// object, built the window, and painted it, and the CPU time it had used by then (on a busy machine
// the waits grow, the CPU time much less). Prints each phase's median and the range over the runs.
// Usage: start [runs]   (default 10), under X (e.g. Xvfb)
#include "app/application.h"
#include "app/mainwindow.h"
#include "benchsupport.h"

#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace
{

qint64 monotonicUs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1'000'000 + now.tv_nsec / 1000;
}

// Quits the application at the window's first paint, noting when that was.
class FirstPaint : public QObject
{
public:
    qint64 at = 0;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && at == 0) {
            at = monotonicUs();
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }
};

int runOnce(int argc, char *argv[])
{
    const qint64 mainAt = monotonicUs();
    BenchSetup setup;
    Application app(argc, argv);
    const qint64 appAt = monotonicUs();
    MainWindow window;
    const qint64 windowAt = monotonicUs();
    FirstPaint paint;
    window.installEventFilter(&paint);
    window.show();
    app.exec();
    std::printf("%lld %lld %lld %lld %.6f\n", (long long)mainAt, (long long)appAt, (long long)windowAt,
                (long long)paint.at, cpuSeconds());
    return 0;
}

struct Range {
    std::vector<double> values;
    void add(double v) { values.push_back(v); }
    void print(const char *name)
    {
        std::sort(values.begin(), values.end());
        std::printf("  %-34s %7.3f s   (%.3f to %.3f)\n", name, values[values.size() / 2], values.front(),
                    values.back());
    }
};

} // namespace

int main(int argc, char *argv[])
{
    if (argc > 1 && qstrcmp(argv[1], "--once") == 0)
        return runOnce(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 10;
    Range total, toMain, appObject, window, toPaint, cpu;
    for (int i = 0; i < runs; ++i) {
        QProcess run;
        run.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const qint64 startedAt = monotonicUs();
        run.start(QString::fromLocal8Bit(argv[0]), {QStringLiteral("--once")});
        if (!run.waitForFinished(60000) || run.exitCode() != 0) {
            std::fprintf(stderr, "run %d failed\n", i + 1);
            return 1;
        }
        const QList<QByteArray> marks = run.readAllStandardOutput().trimmed().split(' ');
        if (marks.size() != 5)
            return 1;
        const double mainAt = marks[0].toDouble(), appAt = marks[1].toDouble(),
                     windowAt = marks[2].toDouble(), paintAt = marks[3].toDouble();
        total.add((paintAt - double(startedAt)) / 1e6);
        toMain.add((mainAt - double(startedAt)) / 1e6);
        appObject.add((appAt - mainAt) / 1e6);
        window.add((windowAt - appAt) / 1e6);
        toPaint.add((paintAt - windowAt) / 1e6);
        cpu.add(marks[4].toDouble());
    }
    std::printf("start to window over %d runs: median (fastest to slowest)\n", runs);
    total.print("process start to first paint");
    toMain.print("  to main (loading, linking)");
    appObject.print("  application object");
    window.print("  main window built");
    toPaint.print("  shown to first paint");
    cpu.print("CPU time used by the first paint");
    return 0;
}
