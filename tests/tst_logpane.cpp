// The log pane: lines per chunk in the four views, their colours, the timestamp of the chunk itself,
// lines split at the device's line ends, the counters label, clearing and saving.
#include "ptypair.h"
#include "windowfixture.h"

#include "log/engine/linechange.h"

#include <QClipboard>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextCursor>

namespace
{

// 14:03:27.123456 as microseconds since midnight.
const qint64 STAMP = ((14 * 60 + 3) * 60 + 27) * 1000000LL + 123456;

// (text, colour) runs of one line of the pane.
QList<QPair<QString, QString>> runsOfLine(QTextEdit *pane, int line)
{
    QList<QPair<QString, QString>> runs;
    const QTextBlock block = pane->document()->findBlockByNumber(line);
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        runs.append({fragment.text(), fragment.charFormat().foreground().color().name()});
    }
    return runs;
}

} // namespace

class TestLogPane : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { useTemporaryHome(); }

    void chunkLineByViewMode_data();
    void chunkLineByViewMode();
    void transmitLinesAreBlue();
    void controlBytesInAsciiSpreadOverLines();
    void countersLabelRefitsOnLengthChange();
    void clearKeepsCounters();
    void fullLogCountsOnAndSaysSoOnce();
    void saveWritesUtf8WithLineFeeds();
    void hexAsciiRowsSavedAndCopiedWithLineFeeds();
    void timestampToggleFollowsTheButton();
    void deviceLinesFromAPortSplitAtTheirEnds();
    void linesOpenedBeforeTheLastAreTakenAsAppended_data();
    void linesOpenedBeforeTheLastAreTakenAsAppended();
};

// Through the receiver from a pseudo-terminal, the options chosen in the View menu: a line whose first
// burst stays quiet and a prompt, each shown and then gone on from, a CR LF split between bursts, a hex
// view after 0A.
void TestLogPane::deviceLinesFromAPortSplitAtTheirEnds()
{
    PtyPair pty;
    QVERIFY(pty.isValid());
    MainWindow w;
    chooseView(w, VIEWMODE_ASCII);
    part<QAction>(w, "actionSplit_lines")->trigger();
    part<QAction>(w, "actionTimestamp_both")->trigger();
    w.setTimestampEnabled(true);
    part<QComboBox>(w, "cmbBaudRate")->setCurrentText(QStringLiteral("115200"));
    part<Combo>(w, "cmbPort")->setCurrentText(pty.slavePath());
    w.onOpen(true);
    QVERIFY(w.link().isOpen());
    auto *pane = part<LogEdit>(w, "txtEdtOutput");
    QByteArray sent;
    auto send = [&](const QByteArray &bytes) {
        sent += bytes;
        QVERIFY(pty.write(bytes));
        QTRY_COMPARE(w.logSink().receivedCount(), quint64(sent.size()));
        QTest::qWait(100); // a burst of its own
    };
    send("$GPGGA,1");
    send("23*4F\r\n>>> ");
    QTRY_COMPARE(pane->document()->blockCount(), 4); // the prompt, quiet, is shown
    send("1+1\r\nX\r");
    send("\nY\n");
    chooseView(w, VIEWMODE_HEX_UPPERCASE);
    send("A\rB\nC\n");
    const QRegularExpression stamp(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\.\\d{3} \\+(\\d+\\.\\d{3}):"));
    QStringList lines = pane->toPlainText().split(QLatin1Char('\n'));
    QCOMPARE(lines.takeLast(), QString()); // the pane's empty last line
    QList<double> deltas;
    for (QString &line : lines) {
        const QRegularExpressionMatch match = stamp.match(line);
        QVERIFY2(match.hasMatch(), qPrintable(line));
        deltas << match.captured(1).toDouble();
        line.remove(0, match.capturedLength());
    }
    QCOMPARE(lines, (QStringList{"$GPGGA,1", "\u202623*4F", ">>> ", "\u20261+1", "X", "Y", "41 0D 42 0A ",
                                 "43 0A "}));
    // Each line has the time of its first byte: the rest of the quiet first line that of the burst after it.
    QCOMPARE(deltas[0], 0.0);
    QVERIFY2(deltas[1] >= 0.1, qPrintable(lines[1]));
    w.closePort();
}

void TestLogPane::chunkLineByViewMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<qint64>("stamp");
    QTest::addColumn<QString>("ts");
    QTest::addColumn<QString>("data");
    QTest::newRow("ascii, stamped") << int(VIEWMODE_ASCII) << STAMP << "14:03:27.123:"
                                    << "Hello ";
    QTest::newRow("upper") << int(VIEWMODE_HEX_UPPERCASE) << STAMP << "14:03:27.123:"
                           << "48 65 6C 6C 6F 00 ";
    QTest::newRow("lower, unstamped") << int(VIEWMODE_HEX_LOWERCASE) << qint64(-1) << ""
                                      << "48 65 6c 6c 6f 00 ";
    QTest::newRow("hex+ascii") << int(VIEWMODE_HEX_ASCII) << STAMP << "14:03:27.123:"
                               << QStringLiteral("48 65 6C 6C 6F 00 ").leftJustified(48) + "|Hello.|";
    QTest::newRow("whole second") << int(VIEWMODE_HEX_UPPERCASE) << qint64(3600LL * 1000000)
                                  << "01:00:00.000:"
                                  << "48 65 6C 6C 6F 00 ";
}

void TestLogPane::chunkLineByViewMode()
{
    QFETCH(int, mode);
    QFETCH(qint64, stamp);
    QFETCH(QString, ts);
    QFETCH(QString, data);
    MainWindow w;
    chooseView(w, mode);
    w.onReceive(RxChunk{stamp, QByteArray("Hello\0", 6)});
    QList<QPair<QString, QString>> expected;
    if (!ts.isEmpty())
        expected.append({ts, QStringLiteral("#800000")});
    expected.append({data, QStringLiteral("#000000")});
    QCOMPARE(runsOfLine(part<LogEdit>(w, "txtEdtOutput"), 0), expected);
    QCOMPARE(w.logSink().receivedCount(), quint64(6));
}

void TestLogPane::transmitLinesAreBlue()
{
    MainWindow w;
    w.appendOutput(QStringLiteral("10:00:00.000:"), QStringLiteral("31 32 FF "));
    QCOMPARE(runsOfLine(part<LogEdit>(w, "txtEdtOutput"), 0),
             (QList<QPair<QString, QString>>{{QStringLiteral("10:00:00.000:"), QStringLiteral("#800000")},
                                             {QStringLiteral("31 32 FF "), QStringLiteral("#0000ff")}}));
}

// Line ends a device sends show as lines of the pane, and its text reads as the same bytes put in
// paragraph by paragraph; yet each chunk or sent text stays one paragraph.
void TestLogPane::controlBytesInAsciiSpreadOverLines()
{
    MainWindow w;
    chooseView(w, VIEWMODE_ASCII);
    const QByteArray bytes("A\r\nB\xE9\rC\n\rD\r\n", 12);
    w.onReceive(RxChunk{-1, bytes});
    w.appendOutput(QString(), QStringLiteral("AT\r\n"));
    QTextDocument paragraphs;
    QTextCursor(&paragraphs).insertText(QString::fromLatin1(bytes) + "\n" + "AT\r\n\n");
    QCOMPARE(part<LogEdit>(w, "txtEdtOutput")->toPlainText(), paragraphs.toPlainText());
    QCOMPARE(part<LogEdit>(w, "txtEdtOutput")->toPlainText(), QStringLiteral("A\nB\u00e9\nC\n\nD\n\nAT\n\n"));
    QCOMPARE(part<LogEdit>(w, "txtEdtOutput")->document()->blockCount(), 3);

    // A selection across line ends copies them as line feeds.
    QTextCursor selection(part<LogEdit>(w, "txtEdtOutput")->document());
    selection.setPosition(0);
    selection.setPosition(6, QTextCursor::KeepAnchor);
    part<LogEdit>(w, "txtEdtOutput")->setTextCursor(selection);
    part<LogEdit>(w, "txtEdtOutput")->copy();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("A\nB\u00e9\nC"));
}

void TestLogPane::countersLabelRefitsOnLengthChange()
{
    MainWindow w;
    QCOMPARE(part<QLabel>(w, "lblRxTxCnt")->text(), QStringLiteral("R:0 T:0"));
    const int narrow = part<QLabel>(w, "lblRxTxCnt")->width();
    part<QLabel>(w, "lblRxTxCnt")
        ->ensurePolished(); // as the window's first show does: the label's sheet sets its font
    QCOMPARE(narrow,
             part<QLabel>(w, "lblRxTxCnt")->fontMetrics().horizontalAdvance(QStringLiteral("R:0 T:0   ")));
    w.onReceive(RxChunk{-1, QByteArray(9, 'a')});
    QCOMPARE(part<QLabel>(w, "lblRxTxCnt")->width(), narrow); // same number of characters: no refit
    w.onReceive(RxChunk{-1, QByteArray(1015, 'a')});
    QCOMPARE(part<QLabel>(w, "lblRxTxCnt")->text(), QStringLiteral("R:1024 T:0"));
    QVERIFY(part<QLabel>(w, "lblRxTxCnt")->width() > narrow);
    QCOMPARE(part<QLabel>(w, "lblRxTxCnt")->width(),
             part<QLabel>(w, "lblRxTxCnt")->fontMetrics().horizontalAdvance(QStringLiteral("R:1024 T:0   ")));
    w.onClearRxTxCnt();
    QCOMPARE(part<QLabel>(w, "lblRxTxCnt")->text(), QStringLiteral("R:0 T:0"));
}

void TestLogPane::clearKeepsCounters()
{
    MainWindow w;
    w.onReceive(RxChunk{-1, QByteArray(3, 'a')});
    w.onClear();
    QVERIFY(part<LogEdit>(w, "txtEdtOutput")->toPlainText().isEmpty());
    QCOMPARE(w.logSink().receivedCount(), quint64(3));
}

// Near its capacity the log leaves whole lines out, says so once, and counts every byte; a clear makes
// room again.
void TestLogPane::fullLogCountsOnAndSaysSoOnce()
{
    MainWindow w;
    w.logSink().setCapacity(2000);
    const QByteArray chunk(300, 'a'); // 900 characters in the hex view
    w.onReceive(RxChunk{-1, chunk});
    w.onReceive(RxChunk{-1, chunk});
    w.queueReceived(RxChunk{-1, QByteArray(10, 'b')});
    w.appendOutput(QString(), QStringLiteral("31 32 "));
    w.onReceive(RxChunk{-1, chunk});
    QCOMPARE(w.logSink().receivedCount(), quint64(910));
    const QStringList lines = part<LogEdit>(w, "txtEdtOutput")->toPlainText().split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0], chunkText(chunk, VIEWMODE_HEX_UPPERCASE));
    QCOMPARE(lines[1], QStringLiteral("The log is full: bytes are still counted but no longer shown. "
                                      "Save the log and clear it to see more."));
    QCOMPARE(runsOfLine(part<LogEdit>(w, "txtEdtOutput"), 1).last().second, QStringLiteral("#0000ff"));

    w.onClear();
    w.onReceive(RxChunk{-1, QByteArray(1, 'c')});
    QCOMPARE(part<LogEdit>(w, "txtEdtOutput")->toPlainText(), QStringLiteral("63 \n"));
}

void TestLogPane::saveWritesUtf8WithLineFeeds()
{
    MainWindow w;
    chooseView(w, VIEWMODE_ASCII);
    w.onReceive(RxChunk{-1, QByteArray("caf\xE9\r\nok", 8)});
    part<LogEdit>(w, "txtEdtOutput")->moveCursor(QTextCursor::End);
    part<LogEdit>(w, "txtEdtOutput")->insertPlainText(QStringLiteral("typed by hand"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("log.txt"));
    w.saveLogFile(path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("caf\xC3\xA9\nok\ntyped by hand"));
    file.close(); // Windows replaces no file that is open

    MainWindow empty;
    empty.saveLogFile(path);
    QCOMPARE(QFileInfo(path).size(), qint64(0));
}

// Chosen in the View menu. Each chunk stays one line of the log, its rows set apart by line feeds in
// everything that takes the log's text: a save, a copy.
void TestLogPane::hexAsciiRowsSavedAndCopiedWithLineFeeds()
{
    MainWindow w;
    part<QAction>(w, "actionHEX_ASCII")->trigger();
    QCOMPARE(w.logSink().viewMode(), int(VIEWMODE_HEX_ASCII));
    const QByteArray sixteen("0123456789ABCDEF");
    w.onReceive(RxChunk{STAMP, sixteen + "\r"});
    w.onReceive(RxChunk{-1, sixteen + sixteen});
    w.appendOutput(QString(), QStringLiteral("31 "));
    const QString full = QStringLiteral("30 31 32 33 34 35 36 37 38 39 41 42 43 44 45 46 |0123456789ABCDEF|");
    const QString expected = "14:03:27.123:" + full + "\n" + QString(13, ' ') +
                             QStringLiteral("0D ").leftJustified(48) + "|.|\n" + full + "\n" + full +
                             "\n31 \n";
    // The pane holds the rows alone: the indent is its paragraph's.
    QCOMPARE(part<LogEdit>(w, "txtEdtOutput")->toPlainText(),
             QString(expected).replace("\n" + QString(13, ' '), "\n"));
    QCOMPARE(part<LogEdit>(w, "txtEdtOutput")->document()->blockCount(), 4);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("log.txt"));
    w.saveLogFile(path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(file.readAll()), expected);

    part<LogEdit>(w, "txtEdtOutput")->selectAll();
    part<LogEdit>(w, "txtEdtOutput")->copy();
    QCOMPARE(QGuiApplication::clipboard()->text(), expected);
    // Part of a chunk: from the last pair of its first row into its second row.
    QTextCursor piece(part<LogEdit>(w, "txtEdtOutput")->document());
    piece.setPosition(13 + 45);
    piece.setPosition(13 + 66 + 1 + 3, QTextCursor::KeepAnchor);
    part<LogEdit>(w, "txtEdtOutput")->setTextCursor(piece);
    part<LogEdit>(w, "txtEdtOutput")->copy();
    QCOMPARE(QGuiApplication::clipboard()->text(), "46 |0123456789ABCDEF|\n" + QString(13, ' ') + "0D ");
}

void TestLogPane::timestampToggleFollowsTheButton()
{
    MainWindow w;
    QVERIFY(w.timestamp().isEmpty());
    w.onTimestamp();
    QVERIFY(w.logSink().timestamps());
    QVERIFY(part<QPushButton>(w, "btnTimestamp")->styleSheet().contains(QLatin1String("#3a9ecc")));
    QVERIFY(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\.\\d{3}:$"))
                .match(w.timestamp())
                .hasMatch());
    w.onTimestamp();
    QVERIFY(!w.logSink().timestamps());
    QVERIFY(part<QPushButton>(w, "btnTimestamp")->styleSheet().contains(QLatin1String("transparent")));
}

// Lines go in front of the log's empty last line, by ending the line before anew. The text is what an
// append gives, and the change is taken as one at the end; a change that really alters a line is not.
void TestLogPane::linesOpenedBeforeTheLastAreTakenAsAppended_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("at");
    QTest::addColumn<QString>("inserted");
    QTest::addColumn<int>("start");
    QTest::newRow("a line opened before the last") << "ab\n" << 2 << "\ncd" << 3;
    QTest::newRow("the first line of an empty log") << "" << 0 << "ab\n" << 0;
    QTest::newRow("a line end typed mid-line") << "abc\n" << 1 << "\n" << 1;
    QTest::newRow("text typed at a line's end") << "ab\n" << 2 << "x\n" << 2;
    QTest::newRow("a line end typed at a line's end") << "ab\ncd" << 2 << "\n" << 3;
}

void TestLogPane::linesOpenedBeforeTheLastAreTakenAsAppended()
{
    QFETCH(QString, before);
    QFETCH(int, at);
    QFETCH(QString, inserted);
    QFETCH(int, start);
    QTextDocument doc;
    doc.setPlainText(before);
    QTextCursor cursor(&doc);
    cursor.setPosition(at);
    cursor.insertText(inserted);
    QCOMPARE(changeStart(&doc, at, 0, int(inserted.size())), start);
    QCOMPARE(changeStart(&doc, at, 1, int(inserted.size())), at); // a replacement starts where it starts
}

QTEST_MAIN(TestLogPane)
#include "tst_logpane.moc"
