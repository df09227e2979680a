// bench/quicksend.cpp — the quick-send table at many rows, as a user meets it: a QuickSend.csv of N
// rows `rowI,H,XX` in the settings folder, the real main window shown. Prints, per row count: the time
// from constructing the window to its first paint, the resident memory that adds, the longest stall
// of the event loop while the table scrolls (page by page from the top, then in jumps to the bottom)
// and the most CPU time one scroll step took, and the time closing takes (the table is saved, the
// window torn down).
// Each row count runs in a process of its own, so one run's memory and caches never reach the next;
// a run that has not finished within the timeout is stopped and reported as such.
//
// Usage: quicksend [--accessible] [--timeout SECONDS] [ROWS ...]   (default rows 0 1000 10000 100000)
//   0 rows: no QuickSend.csv, the table's defaults. --accessible turns Qt's AT-SPI bridge on
//   (QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1), as a screen reader would; run it under
//   bench/a11y-session.sh, e.g. DISPLAY=:1 bench/a11y-session.sh build/bench/quicksend --accessible
#include "app/application.h"
#include "app/mainwindow.h"
#include "benchsupport.h"
#include "../tests/windowparts.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QScrollBar>
#include <QtTest>

#include <cstdio>
#include <ctime>
#include <memory>

namespace
{

void writeQuickSendFile(int rows)
{
    QDir().mkpath(QDir::homePath() + QStringLiteral("/.kolvane"));
    QFile file(QDir::homePath() + QStringLiteral("/.kolvane/QuickSend.csv"));
    file.open(QIODevice::WriteOnly);
    QByteArray text;
    for (int row = 1; row <= rows; ++row)
        text += "row" + QByteArray::number(row) + ",H,XX\n";
    file.write(text);
}

double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

struct Scroll {
    double stallMs;   // the event loop's longest stall, wall clock
    double stepCpuMs; // the most CPU time one step and the events it caused took on the GUI thread
};

// Scrolls the table as a reader of it would, one step every 10 ms: 200 pages down from the top, then
// 50 jumps spread over the whole table, the last to its bottom. On a machine shared with other work
// the wall-clock stall also counts the time the thread waited for a core; the CPU time of the
// worst step does not.
Scroll scrollThrough(QTableWidget *table)
{
    QScrollBar *bar = table->verticalScrollBar();
    QList<int> positions;
    for (int page = 1; page <= 200; ++page)
        positions << qMin(bar->maximum(), page * bar->pageStep());
    for (int jump = 1; jump <= 50; ++jump)
        positions << int(qint64(bar->maximum()) * jump / 50);
    Scroll result{0, 0};
    StallProbe probe;
    probe.start();
    for (int position : positions) {
        const double before = threadCpuMs();
        bar->setValue(position);
        QCoreApplication::processEvents();
        result.stepCpuMs = qMax(result.stepCpuMs, threadCpuMs() - before);
        QTest::qWait(10);
    }
    probe.stop();
    result.stallMs = probe.worstMs();
    return result;
}

// One row count, in this process: prints "start_ms added_mib stall_ms step_cpu_ms close_ms accessible".
int runChild(int rows, bool accessible)
{
    if (rows > 0)
        writeQuickSendFile(rows);
    const bool on = accessible ? waitForAccessibility() : QAccessible::isActive();
    const double before = residentMiB();
    QElapsedTimer clock;
    clock.start();
    auto w = std::make_unique<MainWindow>();
    w->show();
    if (!QTest::qWaitForWindowExposed(w.get(), 600000))
        return 1;
    QCoreApplication::processEvents();
    const double startMs = clock.nsecsElapsed() / 1e6;
    const double added = residentMiB() - before;
    const Scroll scroll = scrollThrough(part<TableWidget>(*w, "quickSendTable"));
    clock.restart();
    w->close();
    w.reset();
    const double closeMs = clock.nsecsElapsed() / 1e6;
    std::printf("%.1f %.1f %.1f %.1f %.1f %d\n", startMs, added, scroll.stallMs, scroll.stepCpuMs, closeMs,
                on ? 1 : 0);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    BenchSetup setup;
    bool accessible = false;
    for (int i = 1; i < argc; ++i)
        if (qstrcmp(argv[i], "--accessible") == 0)
            accessible = true;
    if (accessible)
        qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    Application app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    int child = -1;
    int timeoutSeconds = 60;
    QList<int> sizes;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == QLatin1String("--child")) {
            child = args.value(++i).toInt();
        } else if (a == QLatin1String("--timeout")) {
            timeoutSeconds = args.value(++i).toInt();
        } else if (a != QLatin1String("--accessible")) {
            bool ok = false;
            sizes << a.toInt(&ok);
            if (!ok) {
                std::fprintf(stderr, "unknown option %s\n", qPrintable(a));
                return 2;
            }
        }
    }
    if (child >= 0)
        return runChild(child, accessible);
    if (sizes.isEmpty())
        sizes = {0, 1000, 10000, 100000};

    std::printf("quick-send table, real window, accessibility %s\n", accessible ? "asked" : "off");
    std::printf("%8s %10s %10s %16s %16s %10s %6s\n", "rows", "shown ms", "+RSS MiB", "scroll stall ms",
                "step CPU ms", "close ms", "a11y");
    for (int rows : sizes) {
        QProcess run;
        run.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QStringList childArgs{QStringLiteral("--child"), QString::number(rows)};
        if (accessible)
            childArgs << QStringLiteral("--accessible");
        run.start(QCoreApplication::applicationFilePath(), childArgs);
        if (!run.waitForFinished(timeoutSeconds * 1000)) {
            run.kill();
            run.waitForFinished();
            std::printf("%8d   not done within %d s\n", rows, timeoutSeconds);
            std::fflush(stdout);
            continue;
        }
        const QStringList f = QString::fromLatin1(run.readAllStandardOutput()).simplified().split(' ');
        if (run.exitCode() != 0 || f.size() != 6) {
            std::printf("%8d   failed (exit %d)\n", rows, run.exitCode());
            continue;
        }
        std::printf("%8d %10s %10s %16s %16s %10s %6s\n", rows, qPrintable(f[0]), qPrintable(f[1]),
                    qPrintable(f[2]), qPrintable(f[3]), qPrintable(f[4]),
                    f[5] == QLatin1String("1") ? "on" : "OFF");
        std::fflush(stdout);
    }
    return 0;
}
