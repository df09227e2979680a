// The quick-send table: each of the six modes sends exactly its bytes, file sends announce themselves,
// failures keep periodic sending running, and the table's CSV file round-trips and grows.
#include "ptypair.h"
#include "windowfixture.h"

#include "transmit/sendqueue.h"
#include "widgets/elidedlineedit.h"
#include "widgets/rename_dailog.h"
#include "widgets/toolbutton.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

#include <QToolButton>
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
#include <QTextCodec>
#endif

namespace
{

// The files here are UTF-8, as the locale the program runs in on Linux; the test machine's may be C,
// or on Windows a code page in which every byte is a character. (Qt 6 takes UTF-8 on Unix.)
void useUtf8Locale()
{
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    // The codec is set for the whole process, so one call before the first test is enough.
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
#endif
}

// Writes the bytes and returns the path. The QFile closes as it goes out of scope, so the data is
// in the file before the caller can use the path. A second call with the same name replaces the
// contents.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    QFile file(dir.filePath(name));
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return file.fileName();
}

// A shown window whose table holds `rows` rows named row1, row2, ... of mode H and data XX (and ten
// spare rows after them).
void showManyRows(MainWindow &w, const QTemporaryDir &dir, int rows)
{
    QByteArray csv;
    for (int row = 1; row <= rows; ++row)
        csv += "row" + QByteArray::number(row) + ",H,XX\n";
    // A failed QVERIFY returns from this helper only; the calling test runs on with whatever the
    // table then holds.
    QVERIFY(w.loadQuickSend(writeFile(dir, QStringLiteral("many.csv"), csv), false));
    w.resize(800, 600);
    w.show();
    // The tests count the rows that fit the viewport, so the window must have its real size on
    // screen first.
    QVERIFY(QTest::qWaitForWindowExposed(&w));
}

// The rows whose cells show widgets, as the table holds them without opening any.
QList<int> rowsWithWidgets(QTableWidget *table)
{
    // The qualified call asks the base class what is set in the cell and gives null for a row
    // without widgets. Column 0 stands for the whole row.
    QList<int> rows;
    for (int row = 0; row < table->rowCount(); ++row)
        if (table->QTableWidget::cellWidget(row, 0))
            rows << row;
    return rows;
}

// Takes the name (column 0) or the mode (column 1), which are tool buttons. Column 2 holds a
// container around the edit, so the cast would give null there. The lookup goes through
// TableWidget itself, and so also serves rows that are out of view.
QString cellText(MainWindow &w, int row, int column)
{
    return qobject_cast<QToolButton *>(part<TableWidget>(w, "quickSendTable")->cellWidget(row, column))
        ->text();
}

} // namespace

// The tests set up rows with initQuickSendButton() or a CSV file, act through onQuickSend() or the
// row's widgets, and check three places: the bytes at the other end of a pty, the log and
// balloons, and the rows held by quickSend(). Tests that send need the port chosen and opened
// first. The later tests scroll large tables, where a few widgets serve many rows and the text
// must come from the rows.
class TestQuickSend : public QObject
{
    Q_OBJECT

private:
    // One folder serves all tests, so a name used twice, such as payload, is overwritten by the
    // later test or table row.
    QTemporaryDir files;

private slots:
    void initTestCase()
    {
        useTemporaryHome();
        useUtf8Locale();
    }
    void init() { forgetSettings(); }
    // A balloon left open would be found by balloonTexts() in the next test and taken for its own.
    void cleanup() { BalloonTip::hideBalloon(); }

    void freshTableHasFiftyDefaultRows();
    void modesSendTheirBytes_data();
    void modesSendTheirBytes();
    void unreadableFileGivesBalloonAndNoNotice_data();
    void unreadableFileGivesBalloonAndNoNotice();
    void failureKeepsPeriodicSending();
    void fileThatCannotConvertIsAnnouncedThenRefused_data();
    void fileThatCannotConvertIsAnnouncedThenRefused();
    void modeChangeKeepsDataAndTogglesFileButton();
    void menuEntriesSetTheirModes_data();
    void menuEntriesSetTheirModes();
    void editsInTheRowReachTheFile();
    void renameByRightClick_data();
    void renameByRightClick();
    void firstCloseWritesFiftyRecords();
    void loadGrowsTableAndSaveWritesEveryRow();
    void loadFailureChangesNoRow_data();
    void loadFailureChangesNoRow();
    void shortRecordsLeaveTheirRows();
    void manyRowsHoldWidgetsForTheViewOnly();
    void widgetsShowTheirNewRowsAfterScrolling();
    void rowBeingEditedKeepsItsWidgets();
    void tabMovesIntoRowsOutOfView();
    void lineEndingOnTextRowsOnly_data();
    void lineEndingOnTextRowsOnly();
};

void TestQuickSend::freshTableHasFiftyDefaultRows()
{
    MainWindow w;
    QCOMPARE(part<TableWidget>(w, "quickSendTable")->rowCount(), 50);
    QCOMPARE(part<TableWidget>(w, "quickSendTable")->columnCount(), 3);
    // The first and the last default row stand for the rest. Names count from 1, so row 0 is
    // called "1" and row 49 "50".
    for (int row : {0, 49}) {
        QCOMPARE(cellText(w, row, 0), QString::number(row + 1));
        QCOMPARE(cellText(w, row, 1), QStringLiteral("H"));
        QCOMPARE(w.quickSendEdit(row)->text(), QString());
        QVERIFY(w.quickSendPathButton(row)->isHidden());
        QCOMPARE(part<TableWidget>(w, "quickSendTable")->rowHeight(row), 20);
    }
}

void TestQuickSend::modesSendTheirBytes_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QByteArray>("fileBytes"); // empty: the data cell holds the text itself
    QTest::addColumn<QString>("data");
    QTest::addColumn<QByteArray>("sent");
    QTest::newRow("H") << "H" << QByteArray() << "01 03 0a" << QByteArray("\x01\x03\x0A");
    // In mode A the backslash is an ordinary character, so four characters go out as four bytes.
    // In AS the six characters of the next row become AT, CR and LF, also four bytes.
    QTest::newRow("A") << "A" << QByteArray() << "AT\\r" << QByteArray("AT\\r");
    QTest::newRow("AS") << "AS" << QByteArray() << "AT\\r\\n" << QByteArray("AT\r\n");
    QTest::newRow("HF line ends dropped") << "HF" << QByteArray("31 32\r\n33") << "" << QByteArray("123");
    // A CR LF pair becomes one LF and a lone CR becomes another, so six bytes in the file leave as
    // five.
    QTest::newRow("AF line ends become LF") << "AF" << QByteArray("a\r\nb\rc") << "" << QByteArray("a\nb\nc");
    // The length is given because the data starts with a zero byte, at which a plain C string
    // would end.
    QTest::newRow("BF raw") << "BF" << QByteArray("\x00\r\n\xFF", 4) << "" << QByteArray("\x00\r\n\xFF", 4);
}

void TestQuickSend::modesSendTheirBytes()
{
    QFETCH(QString, mode);
    QFETCH(QByteArray, fileBytes);
    QFETCH(QString, data);
    QFETCH(QByteArray, sent);
    PtyPair pty;
    MainWindow w;
    part<Combo>(w, "cmbPort")->setCurrentText(pty.slavePath());
    w.onOpen(true);
    // Empty fileBytes marks a row that sends its cell text; otherwise the bytes go to a file and
    // the cell holds its path.
    const QString path =
        fileBytes.isEmpty() ? QString() : writeFile(files, QStringLiteral("payload"), fileBytes);
    w.initQuickSendButton(3, QStringLiteral("row"), mode, path.isEmpty() ? data : path);
    w.onQuickSend(3);
    QCOMPARE(pty.readExactly(sent.size(), 2000), sent);
    QTRY_VERIFY(w.sendQueue().idle()); // a file is read on the writer's thread
    QCOMPARE(w.logSink().sentCount(), quint64(sent.size()));
    const QStringList lines = part<LogEdit>(w, "txtEdtOutput")->toPlainText().split(QLatin1Char('\n'));
    // For a file row the notice comes first and the byte count second. The count is that of the
    // bytes sent, not of the file: the HF row reads eight and reports three.
    if (!path.isEmpty()) {
        QCOMPARE(lines.value(0), QStringLiteral("sending %1 [%2]").arg(path, mode));
        QCOMPARE(lines.value(1), QStringLiteral("%1 bytes sent").arg(sent.size()));
    }
    QVERIFY(balloonTexts().isEmpty());
}

void TestQuickSend::unreadableFileGivesBalloonAndNoNotice_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("path");
    QTest::newRow("missing") << "BF"
                             << "/nonexistent/kolvane/file";
    QTest::newRow("folder") << "AF" << QDir::tempPath();
    // 0xC3 opens a two-byte UTF-8 character and 0x28 cannot continue it, so the file can be read
    // but not decoded. This depends on the locale codec set in initTestCase().
    QTest::newRow("invalid text") << "AF"
                                  << writeFile(files, QStringLiteral("bad.txt"), QByteArray("\xC3\x28"));
}

void TestQuickSend::unreadableFileGivesBalloonAndNoNotice()
{
    QFETCH(QString, mode);
    QFETCH(QString, path);
    PtyPair pty;
    MainWindow w;
    part<Combo>(w, "cmbPort")->setCurrentText(pty.slavePath());
    w.onOpen(true);
    w.initQuickSendButton(0, QStringLiteral("row"), mode, path);
    w.onQuickSend(0);
    QTRY_COMPARE(balloonTexts().value(0),
                 QStringLiteral("Send Failed")); // a text's decoding is checked on the writer's thread
    QVERIFY(w.sendQueue().idle());
    // The log must stay empty: these failures are found before the "sending" notice, unlike a text
    // that decodes but cannot be converted.
    QVERIFY(part<LogEdit>(w, "txtEdtOutput")->toPlainText().isEmpty());
    QCOMPARE(w.logSink().sentCount(), quint64(0));
}

void TestQuickSend::failureKeepsPeriodicSending()
{
    PtyPair pty;
    MainWindow w;
    part<Combo>(w, "cmbPort")->setCurrentText(pty.slavePath());
    w.onOpen(true);
    part<QTextEdit>(w, "txtEdtInput")->setPlainText(QStringLiteral("01"));
    // A short period, so the loop is already running when the bad row is sent. The order matters:
    // text and period first, then the loop setting, then onSend() to start it.
    part<QSpinBox>(w, "spnPeriod")->setValue(20);
    w.onLoopChanged();
    w.onSend();
    w.initQuickSendButton(0, QStringLiteral("bad"), QStringLiteral("H"), QStringLiteral("xyz"));
    w.onQuickSend(0);
    // Entry 0 of the balloon texts is the title and entry 1 the message. Digits are taken in
    // pairs, so "xyz" fails at its first pair, 'xy'.
    QCOMPARE(balloonTexts().value(1), QStringLiteral("'xy' is not hexadecimal."));
    QVERIFY(w.sendPane().loopSending());
    w.stopLoopSend();
}

// The file reads fine but its text cannot become bytes: found on the writer's thread before any byte
// goes out, told at the row, and periodic sending goes on.
void TestQuickSend::fileThatCannotConvertIsAnnouncedThenRefused_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QByteArray>("fileBytes");
    QTest::addColumn<QString>("message");
    // The first pair is a good byte, 0x31. It must not go out either, as the whole text is
    // converted before any of it is sent.
    QTest::newRow("HF") << "HF" << QByteArray("31 3x") << "'3x' is not hexadecimal.";
    // The three bytes are valid UTF-8 for one character, U+20AC or 8364 in decimal, which is above
    // 255. Decoding works and only the conversion to bytes fails.
    QTest::newRow("AF") << "AF" << QByteArray("ok \xE2\x82\xAC")
                        << "'\u20ac' (U+20AC) does not fit in a byte (0..255)";
}

void TestQuickSend::fileThatCannotConvertIsAnnouncedThenRefused()
{
    QFETCH(QString, mode);
    QFETCH(QByteArray, fileBytes);
    QFETCH(QString, message);
    PtyPair pty;
    MainWindow w;
    part<Combo>(w, "cmbPort")->setCurrentText(pty.slavePath());
    w.onOpen(true);
    part<QTextEdit>(w, "txtEdtInput")->setPlainText(QStringLiteral("01"));
    part<QSpinBox>(w, "spnPeriod")->setValue(50);
    w.onLoopChanged();
    w.onSend();
    const QString path = writeFile(files, QStringLiteral("unfit"), fileBytes);
    w.initQuickSendButton(0, QStringLiteral("row"), mode, path);
    w.onQuickSend(0);
    // Waited for, because the conversion runs on another thread and its message comes back later.
    QTRY_COMPARE(balloonTexts().value(1), message);
    QVERIFY(w.sendPane().loopSending());
    w.stopLoopSend();
    const QStringList lines = part<LogEdit>(w, "txtEdtOutput")->toPlainText().split(QLatin1Char('\n'));
    // The start notice is there although the send fails, since the file itself could be read; the
    // line with the byte count must be missing.
    QVERIFY(lines.contains(QStringLiteral("sending %1 [%2]").arg(path, mode)));
    QVERIFY(lines.filter(QStringLiteral("bytes sent")).isEmpty());
    const QByteArray received = pty.readAll(); // the periodic sends' bytes only
    // The input "01" goes out as the byte 0x01. A single byte of the refused file, such as 0x31 or
    // the letter o, would break this comparison.
    QCOMPARE(received, QByteArray(received.size(), '\x01'));
}

void TestQuickSend::modeChangeKeepsDataAndTogglesFileButton()
{
    MainWindow w;
    // The text is no valid hex, but neither setting up a row nor changing its mode checks or
    // alters the data; that happens on sending.
    w.initQuickSendButton(2, QStringLiteral("x"), QStringLiteral("H"), QStringLiteral("/tmp/some file"));
    chooseQuickSendMode(w, 2, QStringLiteral("BF"));
    QCOMPARE(cellText(w, 2, 1), QStringLiteral("BF"));
    QVERIFY(!w.quickSendPathButton(2)->isHidden());
    QCOMPARE(w.quickSendEdit(2)->text(), QStringLiteral("/tmp/some file"));
    // Back to a mode without a file: the button must go away again, not just appear once.
    chooseQuickSendMode(w, 2, QStringLiteral("AS"));
    QCOMPARE(cellText(w, 2, 1), QStringLiteral("AS"));
    QVERIFY(w.quickSendPathButton(2)->isHidden());
}

void TestQuickSend::menuEntriesSetTheirModes_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("tip");
    QTest::addColumn<bool>("fileButton");
    QTest::newRow("H") << "H"
                       << "HEX"
                       << "Send Hex (e.g. 31 32 FF)" << false;
    QTest::newRow("A") << "A"
                       << "ASCII"
                       << "Send Asc (e.g. abc123)" << false;
    QTest::newRow("AS") << "AS"
                        << "ASCII Special chars(\\n \\r \\t...)"
                        << "Send Asc (e.g. abc123) converting escape chars" << false;
    QTest::newRow("HF") << "HF"
                        << "HEX text File"
                        << "Send text file in HEX form(e.g. \"31 32 FF\")" << true;
    QTest::newRow("AF") << "AF"
                        << "ASCII text file"
                        << "Send text file in ASCII form(e.g. \"abc123\")" << true;
    QTest::newRow("BF") << "BF"
                        << "Bin/HEX file"
                        << "Send a Bin/HEX file" << true;
}

void TestQuickSend::menuEntriesSetTheirModes()
{
    QFETCH(QString, code);
    QFETCH(QString, text);
    QFETCH(QString, tip);
    QFETCH(bool, fileButton);
    MainWindow w;
    QCOMPARE(part<QMenu>(w, "menuSendOpt")->actions().size(), 6);
    QAction *entry = sendOptionsEntry(w, code);
    QVERIFY(entry);
    QCOMPARE(entry->text(), text);
    QCOMPARE(entry->statusTip(), tip);
    QVERIFY(!entry->isCheckable());
    // The row starts in "XX", which is none of the six codes, so every choice, H included, has to
    // change something.
    w.initQuickSendButton(4, QStringLiteral("x"), QStringLiteral("XX"), QStringLiteral("data"));
    chooseQuickSendMode(w, 4, code);
    QCOMPARE(cellText(w, 4, 1), code);
    // The stored row is checked besides the button's text, because sending and saving work from
    // the row.
    QCOMPARE(w.quickSend().row(4).opt, code);
    QCOMPARE(!w.quickSendPathButton(4)->isHidden(), fileButton);
    QCOMPARE(w.quickSendEdit(4)->text(), QStringLiteral("data"));
}

// The file is written from the rows: what the user typed, chose and named gets there with no widget
// read back.
void TestQuickSend::editsInTheRowReachTheFile()
{
    {
        MainWindow w;
        // Real key presses, so the row is updated the way a user's typing does it. The next line
        // finds the text in the row at once, before any save.
        QTest::keyClicks(w.quickSendEdit(1), QStringLiteral("01 02"));
        QCOMPARE(w.quickSend().row(1).dat, QStringLiteral("01 02"));
        chooseQuickSendMode(w, 1, QStringLiteral("A"));
        // Queued before the popup opens: onQuickSendRightClick() returns only when the popup has
        // been answered, so the timer has to fire while it is open.
        QTimer::singleShot(0, [] {
            RenameDailog *popup = RenameDailog::current();
            QVERIFY(popup);
            // The comma forces quotes around the name in the CSV file, which the comparison below
            // expects; the mode and data stay bare.
            popup->editBox()->setText(QStringLiteral("Ping, twice"));
            popup->okButton()->click();
        });
        w.onQuickSendRightClick(1);
        QCOMPARE(w.quickSend().row(1).cmd, QStringLiteral("Ping, twice"));
        w.close();
    }
    QFile file(settingsFolder() + QStringLiteral("/QuickSend.csv"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    QCOMPARE(lines.value(1), QByteArray("\"Ping, twice\",A,01 02"));
    // A second window reads the file back, so the quoting must be undone on loading as well.
    MainWindow again;
    QCOMPARE(cellText(again, 1, 0), QStringLiteral("Ping, twice"));
    QCOMPARE(again.quickSendEdit(1)->text(), QStringLiteral("01 02"));
}

void TestQuickSend::renameByRightClick_data()
{
    QTest::addColumn<QString>("typed"); // null: the popup is cancelled
    QTest::addColumn<QString>("name");
    QTest::newRow("longer name") << "Read all holding registers"
                                 << "Read all holding registers";
    QTest::newRow("empty keeps the name") << ""
                                          << "7";
    // A null string is not the same as the empty one in the row above: isNull() tells them apart
    // and picks the cancel button or OK.
    QTest::newRow("cancel keeps the name") << QString() << "7";
}

void TestQuickSend::renameByRightClick()
{
    QFETCH(QString, typed);
    QFETCH(QString, name);
    MainWindow w;
    // Measured before the rename, as the default names are short and a longer one must widen the
    // column.
    const int before = part<TableWidget>(w, "quickSendTable")->columnWidth(0);
    QTimer::singleShot(0, [typed] {
        RenameDailog *popup = RenameDailog::current();
        QVERIFY(popup);
        // Row 6 has the default name "7", and the popup must open with the current name in its
        // box.
        QCOMPARE(popup->editBox()->text(), QStringLiteral("7"));
        if (typed.isNull()) {
            popup->cancelButton()->click();
        } else {
            popup->editBox()->setText(typed);
            popup->okButton()->click();
        }
    });
    w.onQuickSendRightClick(6);
    QCOMPARE(cellText(w, 6, 0), name);
    if (name.size() > 5)
        QVERIFY(part<TableWidget>(w, "quickSendTable")->columnWidth(0) > before);
}

void TestQuickSend::firstCloseWritesFiftyRecords()
{
    {
        MainWindow w;
        // The table is written though nothing was changed and the window was not shown.
        w.close();
    }
    QFile file(settingsFolder() + QStringLiteral("/QuickSend.csv"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    QCOMPARE(lines.size(), 51); // 50 records and the empty tail after the last LF
    QCOMPARE(lines.first(), QByteArray("1,H,"));
    QCOMPARE(lines.at(49), QByteArray("50,H,"));
}

void TestQuickSend::loadGrowsTableAndSaveWritesEveryRow()
{
    // Each record has a comma inside its name and quotes inside its data, written doubled as CSV
    // asks: "say ""hi""" must read back as say "hi".
    QByteArray csv;
    for (int i = 1; i <= 51; ++i)
        csv += "\"cmd, " + QByteArray::number(i) + "\",A,\"say \"\"hi\"\"\"\n";
    const QString path = writeFile(files, QStringLiteral("big.csv"), csv);
    {
        MainWindow w;
        QVERIFY(w.loadQuickSend(path, false));
        // 51 records need more than the 50 default rows, so the table grows to them and ten spare
        // rows: 61.
        QCOMPARE(part<TableWidget>(w, "quickSendTable")->rowCount(), 61);
        QCOMPARE(cellText(w, 50, 0), QStringLiteral("cmd, 51"));
        QCOMPARE(w.quickSendEdit(50)->text(), QStringLiteral("say \"hi\""));
        QCOMPARE(cellText(w, 60, 0), QStringLiteral("61")); // a spare row is a whole new row
        w.close();
    }
    MainWindow again;
    // Closing stored the spare rows as well, which is why the second window starts from 61
    // records.
    QCOMPARE(part<TableWidget>(again, "quickSendTable")->rowCount(),
             71); // 61 records stored, plus ten spare rows
    QCOMPARE(cellText(again, 0, 0), QStringLiteral("cmd, 1"));
    QCOMPARE(cellText(again, 0, 1), QStringLiteral("A"));
    QCOMPARE(again.quickSendEdit(0)->text(), QStringLiteral("say \"hi\""));
    // The name of the former spare row is now read from the file, not made up for a new row.
    QCOMPARE(cellText(again, 60, 0), QStringLiteral("61"));
}

void TestQuickSend::loadFailureChangesNoRow_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // The quote opened in the first record is not closed, so the second line is swallowed into the
    // same field up to the end of the file.
    QTest::newRow("unterminated quote") << QByteArray("1,H,\"open\n2,H,x\n");
    QTest::newRow("invalid UTF-8") << QByteArray("1,H,\xFF\xFE\n");
    // The length of 8 takes in the zero byte and what follows it; without it the literal would end
    // after the a and be a valid record.
    QTest::newRow("NUL byte") << QByteArray("1,H,a\0b\n", 8);
}

void TestQuickSend::loadFailureChangesNoRow()
{
    QFETCH(QByteArray, bytes);
    MainWindow w;
    // Row 0 is given contents unlike both the defaults and the file, so a load that failed halfway
    // would show here.
    w.initQuickSendButton(0, QStringLiteral("keep"), QStringLiteral("A"), QStringLiteral("me"));
    QVERIFY(!w.loadQuickSend(writeFile(files, QStringLiteral("broken.csv"), bytes), false));
    QCOMPARE(cellText(w, 0, 0), QStringLiteral("keep"));
    QCOMPARE(w.quickSendEdit(0)->text(), QStringLiteral("me"));
    QCOMPARE(part<TableWidget>(w, "quickSendTable")->rowCount(), 50);
}

void TestQuickSend::shortRecordsLeaveTheirRows()
{
    MainWindow w;
    w.initQuickSendButton(1, QStringLiteral("keep"), QStringLiteral("A"), QStringLiteral("me"));
    // Records go to rows by position. The second has two fields and the third is blank: both leave
    // their row alone but still use it up, so d lands in row 3. Fields past the third are dropped,
    // and an unknown mode such as XX is taken as it is.
    const QString path =
        writeFile(files, QStringLiteral("short.csv"), QByteArray("a,H,01\nb,H\n\nd,XX,data,extra,more\n"));
    QVERIFY(w.loadQuickSend(path, false));
    QCOMPARE(cellText(w, 0, 0), QStringLiteral("a"));
    QCOMPARE(cellText(w, 1, 0), QStringLiteral("keep"));
    QCOMPARE(cellText(w, 2, 0), QStringLiteral("3"));
    QCOMPARE(cellText(w, 3, 1), QStringLiteral("XX"));
    QCOMPARE(w.quickSendEdit(3)->text(), QStringLiteral("data"));
    // A file shorter than the table leaves the rows after it as they were.
    QCOMPARE(cellText(w, 4, 0), QStringLiteral("5"));
}

void TestQuickSend::manyRowsHoldWidgetsForTheViewOnly()
{
    MainWindow w;
    showManyRows(w, files, 10000);
    QTableWidget *table = part<TableWidget>(w, "quickSendTable");
    // Rows are 20 pixels high, and two more are allowed for those cut off at the top and bottom
    // edges: a viewport of 400 pixels gives at most 22.
    const int fit = table->viewport()->height() / 20 + 2;
    for (int position :
         {0, table->verticalScrollBar()->maximum() / 2, table->verticalScrollBar()->maximum()}) {
        table->verticalScrollBar()->setValue(position);
        const QList<int> open = rowsWithWidgets(table);
        QVERIFY(!open.isEmpty());
        QVERIFY2(open.size() <= fit, qPrintable(QString::number(open.size())));
        // The first row with widgets must be the one at the top edge, so rows scrolled out above
        // have given theirs back.
        QCOMPARE(open.first(), table->rowAt(0));
    }
    // The loop ended at the bottom: 10000 rows and ten spare ones make 10009 the last index.
    QCOMPARE(rowsWithWidgets(table).last(), 10009);
    // Widgets are reused, not made anew for each screenful.
    QVERIFY(table->viewport()->findChildren<ToolButton *>().size() <= fit + 1);
}

// A widget that showed one row shows the next row it is given exactly: name, mode, whole data, file
// button, tooltip and no undo steps, nothing left from before.
void TestQuickSend::widgetsShowTheirNewRowsAfterScrolling()
{
    MainWindow w;
    showManyRows(w, files, 1000);
    // 20 times 18 characters and the file name make 372, far too long for the cell, so the edit
    // gets a tooltip with the text.
    const QString longPath =
        QStringLiteral("/a/very/long/path/").repeated(20) + QStringLiteral("firmware.bin");
    for (int row = 0; row < 5; ++row)
        w.initQuickSendButton(row, QStringLiteral("flash %1").arg(row), QStringLiteral("BF"), longPath);
    // One typed character gives this edit an undo step, which must be gone when the edit serves
    // another row.
    QTest::keyClicks(w.quickSendEdit(5), QStringLiteral("1"));
    QTableWidget *table = part<TableWidget>(w, "quickSendTable");
    // Makes sure there was a tooltip to begin with; otherwise finding none after the scroll would
    // prove nothing.
    QVERIFY(!w.quickSendEdit(0)->toolTip().isEmpty());
    // Half way down, the first six rows are out of view and their widgets are free to serve other
    // rows.
    table->verticalScrollBar()->setValue(table->verticalScrollBar()->maximum() / 2);
    for (int row : rowsWithWidgets(table)) {
        QCOMPARE(cellText(w, row, 0), w.quickSend().row(row).cmd);
        QCOMPARE(cellText(w, row, 1), QStringLiteral("H"));
        QCOMPARE(w.quickSendEdit(row)->text(), QStringLiteral("XX"));
        QCOMPARE(w.quickSendEdit(row)->toolTip(), QString());
        QVERIFY(w.quickSendPathButton(row)->isHidden());
        QVERIFY(!w.quickSendEdit(row)->isUndoAvailable());
    }
    // A press reaches the handler with the row the widget now shows.
    const int row = table->rowAt(0);
    QString asked;
    // The press below does not return until the popup is closed, so asked, captured by reference,
    // is filled in by the time it is compared.
    QTimer::singleShot(0, [&asked] {
        asked = RenameDailog::current()->editBox()->text();
        RenameDailog::current()->cancelButton()->click();
    });
    QTest::mousePress(table->cellWidget(row, 0), Qt::RightButton);
    QCOMPARE(asked, w.quickSend().row(row).cmd);
    // Back at the top, the long path and the file button must be rebuilt from the rows, since the
    // widgets have shown other rows in between.
    table->verticalScrollBar()->setValue(0);
    QCOMPARE(cellText(w, 2, 0), QStringLiteral("flash 2"));
    QCOMPARE(w.quickSendEdit(2)->text(), longPath);
    QVERIFY(!w.quickSendPathButton(2)->isHidden());
}

void TestQuickSend::rowBeingEditedKeepsItsWidgets()
{
    MainWindow w;
    showManyRows(w, files, 1000);
    // The pointer is used after scrolling far away. That is allowed only because the row with the
    // focus keeps its widgets.
    ElidedLineEdit *edit = w.quickSendEdit(1);
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral(" 01"));
    QTableWidget *table = part<TableWidget>(w, "quickSendTable");
    table->verticalScrollBar()->setValue(table->verticalScrollBar()->maximum());
    // The qualified call does not open the row, so it shows that the same widgets stayed in the
    // cell while row 1 was out of view.
    QCOMPARE(table->QTableWidget::cellWidget(1, 2), edit->parentWidget());
    // Typing goes on out of view and must still reach row 1, not a row now in view.
    QTest::keyClicks(edit, QStringLiteral(" 02"));
    QCOMPARE(w.quickSend().row(1).dat, QStringLiteral("XX 01 02"));
    part<QToolButton>(w, "btnSend")
        ->setFocus(); // the focus leaves: the row gives its widgets back at the next move
    // Widgets are given back on a scroll. The bar already stands at its maximum, so setting that
    // again would change nothing; one step less makes it move.
    table->verticalScrollBar()->setValue(table->verticalScrollBar()->maximum() - 1);
    QVERIFY(!table->QTableWidget::cellWidget(1, 2));
    table->verticalScrollBar()->setValue(0);
    QCOMPARE(w.quickSendEdit(1)->text(), QStringLiteral("XX 01 02"));
}

// Tab goes from cell to cell; past the last row in view the table scrolls and the next row's name
// button takes the focus.
void TestQuickSend::tabMovesIntoRowsOutOfView()
{
    MainWindow w;
    showManyRows(w, files, 1000);
    QTableWidget *table = part<TableWidget>(w, "quickSendTable");
    // The row at the viewport's bottom pixel, which may be only partly in view.
    const int last = table->rowAt(table->viewport()->height() - 1);
    QWidget *name = table->cellWidget(last, 0);
    name->setFocus();
    // The focus arrives only when the window is active, which can take a few events.
    QTRY_VERIFY(name->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), table->cellWidget(last, 1));
    // Two presses: from the mode to the data, then on to the next row's name. The file button is
    // hidden in mode H and takes no Tab.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), table->cellWidget(last + 1, 0));
    QCOMPARE(qobject_cast<QToolButton *>(QApplication::focusWidget())->text(),
             w.quickSend().row(last + 1).cmd);
    // The focus alone is not enough; the table must also have scrolled down to the new row.
    QVERIFY(table->rowAt(table->viewport()->height() - 1) > last);
}

// The ending follows the rows sent as text; an escaped line break is sent as written.
void TestQuickSend::lineEndingOnTextRowsOnly_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QByteArray>("fileBytes"); // empty: the data cell holds the text itself
    QTest::addColumn<QString>("data");
    QTest::addColumn<QByteArray>("sent");
    QTest::newRow("A") << "A" << QByteArray() << "AT" << QByteArray("AT\r\n");
    // The escape becomes an LF of its own and the ending is added behind it: AT, LF, CR, LF, five
    // bytes in all.
    QTest::newRow("AS") << "AS" << QByteArray() << "AT\\n" << QByteArray("AT\n\r\n");
    // These two bytes are the same as the text AT, yet as a hex row they get no ending: the mode
    // decides, not the content.
    QTest::newRow("H unchanged") << "H" << QByteArray() << "41 54" << QByteArray("AT");
    QTest::newRow("AF unchanged") << "AF" << QByteArray("a\nb") << "" << QByteArray("a\nb");
    QTest::newRow("BF unchanged") << "BF" << QByteArray("a\nb") << "" << QByteArray("a\nb");
}

void TestQuickSend::lineEndingOnTextRowsOnly()
{
    QFETCH(QString, mode);
    QFETCH(QByteArray, fileBytes);
    QFETCH(QString, data);
    QFETCH(QByteArray, sent);
    PtyPair pty;
    MainWindow w;
    part<Combo>(w, "cmbPort")->setCurrentText(pty.slavePath());
    w.onOpen(true);
    // Set after the port is opened and before the send.
    w.setLineEnding(LineEnding::CRLF);
    const QString path =
        fileBytes.isEmpty() ? QString() : writeFile(files, QStringLiteral("payload"), fileBytes);
    w.initQuickSendButton(3, QStringLiteral("row"), mode, path.isEmpty() ? data : path);
    w.onQuickSend(3);
    // One byte more than expected is asked for, so an ending added by mistake would show up in the
    // comparison. A correct send cannot fill the request and runs into the time limit, which is
    // why that is short.
    QCOMPARE(pty.readExactly(sent.size() + 1, 300), sent);
    QTRY_COMPARE(w.logSink().sentCount(), quint64(sent.size()));
}

// Widgets need the application object that this macro makes.
QTEST_MAIN(TestQuickSend)
#include "tst_quicksend.moc"
