// The log sink without a window: the line each chunk or text becomes, the room the log has and the one
// notice when it is full, the counters' label, the log file refused, failing and stopped, and a log file
// of the received bytes alone.
#include "log/pane/logsink.h"
#include "tests/underwine.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace
{

// 14:03:27.123456 as microseconds since midnight.
const qint64 STAMP = ((14 * 60 + 3) * 60 + 27) * 1000000LL + 123456;

} // namespace

class TestLogSink : public QObject
{
    Q_OBJECT

private slots:
    void receivedLineByViewMode_data();
    void receivedLineByViewMode();
    void fullLogLeavesTheRestOutAndOwesOneNotice();
    void countersRefitOnlyWhenTheirLengthChanges();
    void timestampOnlyWhileOn();
    void splitLinesStampedMarkedAndCounted();
    void logFileRefusedWrittenAndStopped();
    void logFileDeletedStopsOnce();
    void rawLogFileHoldsTheReceivedBytesAlone_data();
    void rawLogFileHoldsTheReceivedBytesAlone();
    void logFileFormatTakenAtStart();
};

void TestLogSink::receivedLineByViewMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<qint64>("stamp");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("indent");
    QTest::newRow("ascii: line ends as separators") << int(VIEWMODE_ASCII) << STAMP << "A\u2028B" << 0;
    QTest::newRow("terminal as ascii") << int(VIEWMODE_TERMINAL) << STAMP << "A\u2028B" << 0;
    QTest::newRow("lower, unstamped") << int(VIEWMODE_HEX_LOWERCASE) << qint64(-1) << "41 0d 0a 42 " << 0;
    QTest::newRow("hex+ascii: rows under the data")
        << int(VIEWMODE_HEX_ASCII) << STAMP << QStringLiteral("41 0D 0A 42 ").leftJustified(48) + "|A..B|"
        << 13;
    QTest::newRow("hex+ascii, unstamped") << int(VIEWMODE_HEX_ASCII) << qint64(-1)
                                          << QStringLiteral("41 0D 0A 42 ").leftJustified(48) + "|A..B|" << 0;
}

void TestLogSink::receivedLineByViewMode()
{
    QFETCH(int, mode);
    QFETCH(qint64, stamp);
    QFETCH(QString, text);
    QFETCH(int, indent);
    LogSink sink;
    sink.setViewMode(mode);
    const LogLine line = sink.received(RxChunk{stamp, QByteArray("A\r\nB")}, 1);
    QCOMPARE(line.ts, stamp >= 0 ? QStringLiteral("14:03:27.123:") : QString());
    QCOMPARE(line.text, text);
    QCOMPARE(line.indent, indent);
    QVERIFY(line.shown);
    QCOMPARE(sink.receivedCount(), quint64(4));
    QCOMPARE(sink.sentCount(), quint64(0));
}

// Lines that would come within 256 characters of the capacity are left out, and so is every line after
// them until a clear, however short: the notice, owed once, is the log's last line.
void TestLogSink::fullLogLeavesTheRestOutAndOwesOneNotice()
{
    LogSink sink;
    sink.setCapacity(2000);
    const RxChunk chunk{-1, QByteArray(300, 'a')}; // 900 characters in the hex view
    QVERIFY(sink.received(chunk, 1).shown);
    QVERIFY(sink.takeFullNotice().isEmpty());
    QVERIFY(!sink.received(chunk, 902).shown);
    QVERIFY(sink.isFull());
    QVERIFY(!sink.received(RxChunk{-1, QByteArray(1, 'b')}, 902).shown);
    QVERIFY(!sink.line(QString(), QStringLiteral("x"), 902).shown);
    QCOMPARE(sink.takeFullNotice(), QStringLiteral("The log is full: bytes are still counted but no longer "
                                                   "shown. Save the log and clear it to see more."));
    QVERIFY(sink.takeFullNotice().isEmpty());
    QVERIFY(!sink.received(chunk, 1000).shown);
    QVERIFY(sink.takeFullNotice().isEmpty());
    QCOMPARE(sink.receivedCount(), quint64(901));

    sink.cleared();
    QVERIFY(!sink.isFull());
    QVERIFY(sink.received(chunk, 1).shown);
    QVERIFY(sink.takeFullNotice().isEmpty());
    // The edge: a line that leaves exactly the notice's room still goes in.
    QVERIFY(sink.line(QString(), QString(2000 - 1 - 256 - 1, QLatin1Char('x')), 1).shown);
    QVERIFY(!sink.line(QString(), QString(2000 - 1 - 256, QLatin1Char('x')), 1).shown);
}

void TestLogSink::countersRefitOnlyWhenTheirLengthChanges()
{
    LogSink sink;
    CountersView view = sink.showCounters();
    QCOMPARE(view.text, QStringLiteral("R:0 T:0"));
    QVERIFY(view.refit); // nothing was shown yet
    sink.countReceived(9);
    view = sink.showCounters();
    QCOMPARE(view.text, QStringLiteral("R:9 T:0"));
    QVERIFY(!view.refit);
    sink.countSent(1015);
    view = sink.showCounters();
    QCOMPARE(view.text, QStringLiteral("R:9 T:1015"));
    QVERIFY(view.refit);
    QVERIFY(!sink.showCounters().refit);
    sink.clearCounters();
    view = sink.showCounters();
    QCOMPARE(view.text, QStringLiteral("R:0 T:0"));
    QVERIFY(view.refit);
}

// The receiver's bursts as device lines: each stamped with its first byte's burst and the time since the
// line before, a held part shown once quiet and the rest marked, the bytes counted as they came.
void TestLogSink::splitLinesStampedMarkedAndCounted()
{
    LogSink sink;
    sink.setViewMode(VIEWMODE_ASCII);
    sink.setFraming(Framing::Lines);
    sink.setTimestampFormat(TimestampFormat::Both);
    sink.setQuietWait(5);
    QSignalSpy quiet(&sink, &LogSink::heldLineDue);
    const auto shown = [](const QVector<LogLine> &lines) {
        QStringList texts;
        for (const LogLine &line : lines)
            texts << line.ts + line.text;
        return texts;
    };
    QCOMPARE(shown(sink.receivedLines(RxChunk{STAMP, "$GPGGA\r\n$GP"}, 1)),
             QStringList{"14:03:27.123 +0.000:$GPGGA"});
    QCOMPARE(shown(sink.receivedLines(RxChunk{STAMP + 50000, "RMC\r\n>"}, 1)),
             QStringList{"14:03:27.123 +0.000:$GPRMC"});
    QVERIFY(sink.holdsLine());
    QVERIFY(quiet.wait());
    const LogLine prompt = sink.heldLine(1);
    QCOMPARE(prompt.ts + prompt.text, QStringLiteral("14:03:27.173 +0.050:>"));
    QCOMPARE(shown(sink.receivedLines(RxChunk{STAMP + 153000, "ok\r\n"}, 1)),
             QStringList{"14:03:27.276 +0.103:\u2026ok"});
    QVERIFY(!sink.holdsLine());
    QCOMPARE(sink.receivedCount(), quint64(21));
    QCOMPARE(quiet.count(), 1);
    // What the Terminal view took ends the line shown in part: the first line after it goes on from none.
    sink.receivedLines(RxChunk{STAMP + 200000, "$GP"}, 1);
    QVERIFY(quiet.wait());
    sink.heldLine(1);
    sink.setViewMode(VIEWMODE_TERMINAL);
    sink.setViewMode(VIEWMODE_ASCII);
    QCOMPARE(shown(sink.receivedLines(RxChunk{STAMP + 300000, "ok\n"}, 1)),
             QStringList{"14:03:27.423 +0.100:ok"});
}

void TestLogSink::timestampOnlyWhileOn()
{
    LogSink sink;
    QVERIFY(sink.timestamp().isEmpty());
    sink.setTimestamps(true);
    QVERIFY(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\.\\d{3}:$"))
                .match(sink.timestamp())
                .hasMatch());
}

// The lines go to the file as the sink makes them; a refused path and a failure are told once, with the
// path and the reason, and leave the sink not logging.
void TestLogSink::logFileRefusedWrittenAndStopped()
{
    LogSink sink;
    QTemporaryDir dir;
    const std::optional<LogFileStop> refused = sink.startFile(dir.path());
    QVERIFY(refused);
    QCOMPARE(refused->title, QStringLiteral("Cannot log to file"));
    QCOMPARE(refused->line, QStringLiteral("Not logging to %1: It is a folder, not a file.").arg(dir.path()));
    QCOMPARE(refused->balloon, dir.path() + QStringLiteral("\nIt is a folder, not a file."));
    QVERIFY(!sink.file());

    const QString path = dir.filePath(QStringLiteral("x.log"));
    QVERIFY(!sink.startFile(path));
    QVERIFY(sink.file());
    QCOMPARE(sink.file()->path(), path);
    QVERIFY(!sink.fileFailure()); // no news while it works
    sink.setCapacity(0);
    QVERIFY(!sink.received(RxChunk{-1, QByteArray("\x01", 1)}, 1).shown);
    sink.line(QStringLiteral("10:00:00.000:"), QStringLiteral("sent"), 1);
    sink.stopFile(); // what waits is written first
    QVERIFY(!sink.file());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("01 \n10:00:00.000:sent\n"));
}

void TestLogSink::logFileDeletedStopsOnce()
{
    // Wine unlinks the file at once and still reports it as there, with its one link.
    if (runsUnderWine())
        QSKIP("Wine does not report a file deleted while another handle holds it open");
    LogSink sink;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x.log"));
    QVERIFY(!sink.startFile(path));
    QSignalSpy failed(&sink, &LogSink::fileFailed);
    QVERIFY(QFile::remove(path));
    sink.line(QString(), QStringLiteral("lost"), 1);
    QVERIFY(failed.wait(5000));
    const std::optional<LogFileStop> stop = sink.fileFailure();
    QVERIFY(stop);
    QCOMPARE(stop->title, QStringLiteral("Logging stopped"));
    QCOMPARE(stop->line, QStringLiteral("Logging to %1 stopped: The file was deleted.").arg(path));
    QCOMPARE(stop->balloon, path + QStringLiteral("\nThe file was deleted."));
    QVERIFY(!sink.file());
    QVERIFY(!sink.fileFailure()); // told once
}

void TestLogSink::rawLogFileHoldsTheReceivedBytesAlone_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("full");  // the pane shows no more lines
    QTest::addColumn<bool>("split"); // lines split at their ends, some held at the chunk's end
    QTest::newRow("ascii") << int(VIEWMODE_ASCII) << false << false;
    QTest::newRow("HEX") << int(VIEWMODE_HEX_UPPERCASE) << false << false;
    QTest::newRow("HEX+ASCII") << int(VIEWMODE_HEX_ASCII) << false << false;
    QTest::newRow("Terminal: bytes with no line") << int(VIEWMODE_TERMINAL) << false << false;
    QTest::newRow("full pane") << int(VIEWMODE_ASCII) << true << false;
    QTest::newRow("ascii, lines split") << int(VIEWMODE_ASCII) << false << true;
    QTest::newRow("HEX, lines split") << int(VIEWMODE_HEX_UPPERCASE) << false << true;
}

// Every byte value, 00 and FF among them, in chunks of odd sizes with timestamps and sent lines
// between them: the file is the received bytes and nothing else.
void TestLogSink::rawLogFileHoldsTheReceivedBytesAlone()
{
    QFETCH(int, mode);
    QFETCH(bool, full);
    QFETCH(bool, split);
    LogSink sink;
    sink.setViewMode(mode);
    sink.setFraming(split ? Framing::Lines : Framing::Bursts);
    sink.setTimestamps(true);
    sink.setFileFormat(LogFileFormat::Raw);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("capture.bin"));
    QVERIFY(!sink.startFile(path));
    if (full)
        sink.setCapacity(0);
    QByteArray bytes;
    for (int round = 0; round < 3; ++round)
        for (int b = 0; b < 256; ++b)
            bytes += char(b);
    const int sizes[] = {1, 3, 255, 7, 1, 513, 13};
    int at = 0;
    for (int i = 0; at < bytes.size(); ++i) {
        const QByteArray chunk = bytes.mid(at, sizes[i % 7]);
        at += chunk.size();
        if (mode == VIEWMODE_TERMINAL)
            sink.receivedBytes(chunk);
        else if (split)
            sink.receivedLines(RxChunk{STAMP, chunk}, 1);
        else
            QCOMPARE(sink.received(RxChunk{STAMP, chunk}, 1).shown, !full);
        sink.line(sink.timestamp(), QStringLiteral("sent"), 1);
    }
    if (split)
        QVERIFY(!sink.heldLine(1).text.isEmpty()); // the last bytes end no line
    QCOMPARE(sink.receivedCount(), quint64(bytes.size()));
    sink.stopFile();
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), bytes);
}

// A file holds one format from its start to its end; the choice made meanwhile is for the next file.
void TestLogSink::logFileFormatTakenAtStart()
{
    LogSink sink;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x.log"));
    QVERIFY(!sink.startFile(path));
    sink.setFileFormat(LogFileFormat::Raw);
    QCOMPARE(sink.file()->format(), LogFileFormat::Text);
    sink.received(RxChunk{-1, QByteArray("\xff", 1)}, 1);
    QVERIFY(!sink.startFile(path)); // appends, now in bytes
    QCOMPARE(sink.file()->format(), LogFileFormat::Raw);
    sink.received(RxChunk{-1, QByteArray("\xff", 1)}, 1);
    sink.setFileFormat(LogFileFormat::Text);
    sink.received(RxChunk{-1, QByteArray("A")}, 1);
    sink.stopFile();
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("FF \n\xff"
                                        "A"));
}

QTEST_MAIN(TestLogSink)
#include "tst_logsink.moc"
