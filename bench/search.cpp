// bench/search.cpp — how long the event loop waits while a long log is searched. The real main window
// is filled with received chunks until its text is N MiB, the find bar is opened and a text is put in
// it; per text the table gives the time until the first match is shown, the time until the count is
// complete, the matches, and the worst event-loop stall from the text's entry to the end of the count
// (how late a 5 ms timer fired). A last row asks, from the match at the very end, for the previous
// match of a text that occurs only there and at the very start, with a chunk arriving every 10 ms
// meanwhile: the search goes back through the whole log.
//
// Usage: search [--mib N] [--shape chunks|lines]
//   default: 100 MiB of text as 4 KiB chunks in the HEX view (a fast device). --shape lines shows one
//   short ASCII line per chunk (a slow device), a million paragraphs and more for 100 MiB.
#include "app/application.h"
#include "app/mainwindow.h"
#include "benchsupport.h"
#include "widgets/findbar.h"
#include "../tests/windowparts.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QTextDocument>
#include <QtTest>

#include <cstdio>
#include <functional>
#include <iterator>
#include <vector>

namespace
{

const qint64 MiB = 1024 * 1024;

struct Row {
    const char *label;
    const char *text;
    bool matchCase;
};

const Row HEX_ROWS[] = {{"frequent", "ff", false},
                        {"frequent, match case", "FF", true},
                        {"two bytes", "0d 0a", false},
                        {"rare", "mark-7q", false},
                        {"absent", "zzzz", false}};
const Row LINE_ROWS[] = {{"frequent", "state=run", false},
                         {"frequent, match case", "state=RUN", true},
                         {"rare", "mark-7q", false},
                         {"absent", "zzzz", false}};

// Fills the log until its text reaches `chars`: chunks queued as the receiver posts them, shown in the
// window's own flushes.
void fillLog(MainWindow &w, qint64 chars, bool lines)
{
    QRandomGenerator random(5);
    w.logSink().setViewMode(lines ? VIEWMODE_ASCII : VIEWMODE_HEX_UPPERCASE);
    QTextDocument *doc = part<LogEdit>(w, "txtEdtOutput")->document();
    qint64 tick = 0;
    while (doc->characterCount() < chars) {
        for (int i = 0; i < 2000; ++i) {
            RxChunk chunk;
            if (lines) {
                chunk.data = QByteArray("T=") + QByteArray::number(tick++) +
                             " adc=" + QByteArray::number(random.bounded(4096)) +
                             " state=RUN temp=" + QByteArray::number(random.bounded(100)) + " flags=0x" +
                             QByteArray::number(random.bounded(256), 16) + " ok\r\n";
            } else {
                chunk.data.resize(4096);
                random.fillRange(reinterpret_cast<quint32 *>(chunk.data.data()), 1024);
            }
            w.queueReceived(chunk);
        }
        while (w.logSink().backlog().stored() > 0)
            QCoreApplication::processEvents();
    }
}

void waitUntil(const std::function<bool()> &done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}

} // namespace

int main(int argc, char **argv)
{
    BenchSetup setup;
    Application app(argc, argv);
    qint64 mib = 100;
    bool lines = false;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--mib") && i + 1 < args.size())
            mib = args.at(++i).toLongLong();
        else if (args.at(i) == QLatin1String("--shape") && i + 1 < args.size())
            lines = args.at(++i) == QLatin1String("lines");
    }

    MainWindow w;
    w.show();
    if (!QTest::qWaitForWindowExposed(&w)) {
        std::fprintf(stderr, "the window was not shown\n");
        return 1;
    }
    QElapsedTimer clock;
    clock.start();
    w.appendOutput(QString(), QStringLiteral("MARK-7Q at the start"));
    fillLog(w, mib * MiB, lines);
    w.appendOutput(QString(), QStringLiteral("MARK-7Q at the end"));
    QTextDocument *doc = part<LogEdit>(w, "txtEdtOutput")->document();
    std::printf(
        "log: %.1f MiB of text (%lld characters) in %d paragraphs, %s, filled in %.1f s, resident %.0f MiB\n",
        doc->characterCount() / double(MiB), qint64(doc->characterCount()), doc->blockCount(),
        lines ? "ASCII lines" : "HEX 4 KiB chunks", clock.elapsed() / 1000.0, residentMiB());

    const std::vector<Row> rows = lines ? std::vector<Row>(std::begin(LINE_ROWS), std::end(LINE_ROWS))
                                        : std::vector<Row>(std::begin(HEX_ROWS), std::end(HEX_ROWS));
    std::printf("%-22s %10s %12s %12s %14s\n", "text", "matches", "first ms", "count ms", "worst stall ms");
    w.onFind();
    FindBar *findBar = part<FindBar>(w, "findBar");
    StallProbe probe;
    for (const Row &row : rows) {
        findBar->textField()->clear();
        findBar->matchCaseBox()->setChecked(row.matchCase);
        QCoreApplication::processEvents();
        probe.start();
        clock.restart();
        part<FindBar>(w, "findBar")->textField()->setText(QString::fromLatin1(row.text));
        waitUntil([&w] { return !w.findControl().search().finding(); });
        const double firstMs = clock.nsecsElapsed() / 1e6;
        waitUntil([&w] { return w.findControl().search().counted(); });
        const double countMs = clock.nsecsElapsed() / 1e6;
        probe.stop();
        std::printf("%-22s %10d %12.1f %12.1f %14.1f\n", row.label, w.findControl().search().count(), firstMs,
                    countMs, probe.worstMs());
    }

    part<FindBar>(w, "findBar")->textField()->setText(QStringLiteral("MARK-7Q"));
    waitUntil([&w] { return w.findControl().search().counted() && !w.findControl().search().finding(); });
    QTimer device;
    QRandomGenerator random(9);
    QObject::connect(&device, &QTimer::timeout, [&w, &random] {
        QByteArray data(4096, Qt::Uninitialized);
        random.fillRange(reinterpret_cast<quint32 *>(data.data()), 1024);
        w.queueReceived(RxChunk{-1, data});
    });
    device.start(10);
    probe.start();
    clock.restart();
    const int from = w.findControl().search().current();
    QTest::keyClick(part<FindBar>(w, "findBar")->textField(), Qt::Key_Return, Qt::ShiftModifier);
    waitUntil([&w] { return !w.findControl().search().finding(); });
    const double nextMs = clock.nsecsElapsed() / 1e6;
    probe.stop();
    device.stop();
    std::printf("%-22s %10s %12.1f %12s %14.1f   (from %d to %d)\n", "previous, data coming", "", nextMs, "",
                probe.worstMs(), from, w.findControl().search().current());
    return 0;
}
