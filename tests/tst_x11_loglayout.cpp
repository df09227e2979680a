// The log pane's own document layout: its counted line breaks agree with Qt's shaping at every width,
// it paints what Qt's layout paints, and the pane still scrolls, takes clicks, selections and typing.
// Each holds for whatever monospace font the system resolves, at several sizes, and for fonts whose
// leading is negative and positive.
#include "log/search/documenttext.h"
#include "log/engine/loglayout.h"
#include "log/search/logsearch.h"
#include "log/search/matchhighlight.h"
#include "log/engine/rowindent.h"
#include "windowfixture.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QTextTable>

namespace
{

LogLayout *logLayout(QTextEdit *pane)
{
    return qobject_cast<LogLayout *>(pane->document()->documentLayout());
}

QString hexText(int bytes, quint32 seed)
{
    QRandomGenerator generator(seed);
    QByteArray data(bytes, Qt::Uninitialized);
    for (char &c : data)
        c = char(generator.bounded(256));
    return chunkText(data, VIEWMODE_HEX_UPPERCASE);
}

QFont pixelFont(const QString &family, int pixels)
{
    QFont font(family);
    font.setPixelSize(pixels);
    return font;
}

// The first installed fixed-pitch font and pixel size whose leading has the wanted sign, if any.
bool findLeading(int sign, QFont *found)
{
    const QFontDatabase fonts;
    for (const QString &family : fonts.families()) {
        if (!fonts.isFixedPitch(family))
            continue;
        for (int pixels = 8; pixels <= 32; ++pixels) {
            const QFont font = pixelFont(family, pixels);
            const qreal leading = QFontMetricsF(font).leading();
            if ((sign < 0 && leading < 0) || (sign > 0 && leading > 0)) {
                *found = font;
                return true;
            }
        }
    }
    return false;
}

// The fonts every test runs in: the main window's code font, the monospace font the system resolves
// at several pixel sizes, and fonts of negative and positive leading.
QList<QPair<QString, QFont>> fontCases()
{
    QList<QPair<QString, QFont>> cases{{QStringLiteral("code font"), QFont(CODE_FONT, 9)}};
    for (int pixels : {9, 11, 13, 16, 21})
        cases.append({QStringLiteral("monospace %1 px").arg(pixels), pixelFont(CODE_FONT, pixels)});
    for (int sign : {-1, 1}) {
        QFont font;
        if (findLeading(sign, &font))
            cases.append({QStringLiteral("%1 leading: %2 %3 px")
                              .arg(sign < 0 ? QStringLiteral("negative") : QStringLiteral("positive"),
                                   QFontInfo(font).family())
                              .arg(font.pixelSize()),
                          font});
    }
    return cases;
}

// The document height Qt's own layout gives the pane; the log layout is given back afterwards.
qreal qtDocumentHeight(QTextEdit *pane)
{
    pane->document()->setDocumentLayout(nullptr);
    const qreal height = pane->document()->documentLayout()->documentSize().height();
    useLogLayout(pane);
    return height;
}

// A pane in a given font, shown at a given width.
struct Pane {
    explicit Pane(int width, const QFont &font = QFont(CODE_FONT, 9))
    {
        edit.setFont(font);
        useLogLayout(&edit);
        edit.resize(width, 300);
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
    }
    void append(const QString &ts, const QString &data)
    {
        QTextCursor cursor(edit.document());
        cursor.movePosition(QTextCursor::End);
        QTextCharFormat tsFormat;
        tsFormat.setForeground(QColor(QStringLiteral("#800000")));
        cursor.insertText(ts, tsFormat);
        QTextCharFormat dataFormat;
        dataFormat.setForeground(QColor(QStringLiteral("#000000")));
        cursor.insertText(data, dataFormat);
        cursor.insertText(QStringLiteral("\n"));
    }
    QTextEdit edit;
};

// Shows stamp and text as one block of a pane in the font at each width and compares where the log
// layout counts its lines to start with where Qt's shaping starts them. Lines after the block's first
// line separator hold rowIndent characters less.
void compareBreaks(const QPair<QString, QFont> &font, const QString &stamp, const QString &text,
                   const std::vector<int> &widths, int rowIndent = 0)
{
    Pane pane(400, font.second);
    pane.append(stamp, text);
    QTextCursor first(pane.edit.document());
    setRowIndent(first, rowIndent);
    LogLayout *layout = logLayout(&pane.edit);
    QVERIFY(layout);
    const QTextBlock block = pane.edit.document()->firstBlock();
    for (int width : widths) {
        pane.edit.resize(width, 300);
        QCoreApplication::processEvents();
        const std::vector<int> counted = layout->lineStarts(block);
        QVERIFY2(!counted.empty(), qPrintable(font.first + QStringLiteral(": a plain block is counted")));
        layout->layoutLines(block);
        std::vector<int> shaped;
        for (int i = 0; i < block.layout()->lineCount(); ++i)
            shaped.push_back(block.layout()->lineAt(i).textStart());
        if (counted != shaped)
            QFAIL(qPrintable(QStringLiteral("%1 at width %2: breaks differ").arg(font.first).arg(width)));
        QCOMPARE(layout->countLines(block), int(shaped.size()));
    }
}

} // namespace

class TestLogLayout : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void countedBreaksMatchQt_data();
    void countedBreaksMatchQt();
    void hexAsciiRowsBreakAsQt_data();
    void hexAsciiRowsBreakAsQt();
    void paintsWhatQtPaints_data();
    void paintsWhatQtPaints();
    void hexAsciiRowsPaintAsIndentedText_data();
    void hexAsciiRowsPaintAsIndentedText();
    void followsTheEndAndTakesClicksSelectionAndTyping();
    void farRowsPaintAndTakeClicksAsTheTopOnes();
    void oddCharactersAndTablesTakeRealLayouts();
};

void TestLogLayout::initTestCase()
{
    useTemporaryHome();
    // Both signs of leading must be tried where the system has them: scripts/deps.sh installs a font
    // with a positive one. Qt 5 gives DejaVu Sans Mono a negative one; Qt 6 rounds it to 0 and gives no
    // packaged monospace font a negative leading, so there the negative case runs only if one turns up.
    QFont font;
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    QVERIFY2(findLeading(-1, &font), "no installed monospace font has a negative leading");
#endif
    QVERIFY2(findLeading(1, &font), "no installed monospace font has a positive leading");
}

void TestLogLayout::countedBreaksMatchQt_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("stamped hex chunk") << QStringLiteral("14:03:27.123:") + hexText(4097, 1);
    QTest::newRow("short hex") << hexText(5, 2);
    QTest::newRow("device log") << QStringLiteral(
        "I (12345) app: sensor=17, value=3.25 W (12346) wifi: sta-connected "
        "(rssi=-67/dBm) [ok]; retry#2 at 0x3FFB0000, path=/dev/x?y!z");
    QTest::newRow("word longer than a line")
        << QString(700, QLatin1Char('x')) + QStringLiteral(" tail ") + QString(450, QLatin1Char('7'));
    QTest::newRow("runs of spaces") << QStringLiteral("a    b") + QString(300, QLatin1Char(' ')) +
                                           QStringLiteral("c d   ") + QString(90, QLatin1Char('e'));
    QTest::newRow("ink past the advance")
        << QStringLiteral("raw kw AW_ #&% yw RK ").repeated(30) + QString(300, QLatin1Char('w'));
    QTest::newRow("latin-1") << QString::fromLatin1("caf\xe9 \xfc\xdf\xf8 na\xefve ").repeated(40);
    // A chunk of device lines: each line end a forced break within the one block.
    const QString sep(QChar(QChar::LineSeparator));
    QTest::newRow("device lines") << (QStringLiteral("I (120) app: sensor=17, value=3.25") + sep +
                                      QStringLiteral("W (121) wifi: sta-connected (rssi=-67/dBm)") + sep)
                                         .repeated(12);
    QTest::newRow("separators in a row") << sep + sep + QStringLiteral("x") + sep + sep;
    QTest::newRow("long lines between")
        << QString(260, QLatin1Char('A')) + sep + QString(130, QLatin1Char('7')) + sep +
               QStringLiteral("tail   ") + sep + QString(70, QLatin1Char(' ')) + sep;
    QTest::newRow("spaces before a long word")
        << sep + QString(12, QLatin1Char(' ')) + QString(40, QLatin1Char('x')) + sep +
               QString(5, QLatin1Char(' ')) + QStringLiteral("ab-cd-ef-gh-ij-kl-mn-op-qr-st-uv-wx-yz");
    QTest::newRow("spaces wider than a line") << QString(150, QLatin1Char(' ')) + QStringLiteral("x") + sep +
                                                     QStringLiteral("ab") + QString(140, QLatin1Char(' ')) +
                                                     sep + QString(45, QLatin1Char(' ')) +
                                                     QStringLiteral("y z") + sep;
    // Words, runs of spaces and line ends of random lengths: corners no hand-made row thought of.
    for (quint32 seed = 1; seed <= 8; ++seed) {
        QRandomGenerator generator(seed);
        QString mix;
        while (mix.size() < 900) {
            const int kind = int(generator.bounded(6));
            const int length = 1 + int(generator.bounded(kind == 0 ? 90 : 30));
            if (kind == 0) {
                mix += QString(length, QLatin1Char(' '));
            } else if (kind == 1) {
                mix += sep;
            } else {
                // Half the rows have punctuation, where the Unicode rules find the breaks.
                for (int i = 0; i < length; ++i)
                    mix += QLatin1Char("w-/(x),!?%9$"[generator.bounded(seed > 2 ? 12 : 1)]);
                mix += QLatin1Char(' ');
            }
        }
        QTest::newRow(qPrintable(QStringLiteral("random mix %1").arg(seed))) << mix;
    }
    QTest::newRow("plain words between") << (QStringLiteral("12:00:01.5 ok ") + sep).repeated(30);
}

void TestLogLayout::countedBreaksMatchQt()
{
    QFETCH(QString, text);
    for (const auto &font : fontCases()) {
        // And with every line after the first indented, as HEX+ASCII rows are.
        for (int indent : {0, 13}) {
            compareBreaks(font, QStringLiteral("10:00:00.000:"), text, {97, 250, 333, 640, 1283}, indent);
            if (QTest::currentTestFailed())
                return;
        }
    }
}

void TestLogLayout::hexAsciiRowsBreakAsQt_data()
{
    QTest::addColumn<QString>("stamp");
    QTest::addColumn<QByteArray>("bytes");
    QByteArray everyByte;
    for (int b = 0; b < 256; ++b)
        everyByte += char((b * 7) % 256);
    // Numbers in the text column, where a break depends on what comes many characters before it.
    const QByteArray numbers(
        "$(1.5)% -2,3/4 [+7] x=9~8<7 a-1 b-c 10%$ {5} 6|7 \\8 !9 ?0 'q' \"r\" 3:4;5.6..");
    const QString stamp = QStringLiteral("10:00:00.000:");
    QTest::newRow("every byte, stamped") << stamp << everyByte;
    QTest::newRow("every byte, no stamp") << QString() << everyByte;
    QTest::newRow("numbers, stamped") << stamp << numbers;
    QTest::newRow("numbers, no stamp") << QString() << numbers;
    QTest::newRow("short last row") << stamp << numbers.left(21);
    // Device text: long runs of letters, digits and spaces in the text column, numbers that run on
    // from one row into the next.
    const QByteArray device(
        "I (12345) app: sensor=17, value=3.25 W (12346) wifi: rssi=-67dBm at 0x3FFB0000 "
        "ok 1234567890123456789012345678901234567890 abcdefghijklmnopqrstuvwxyz 7a8b9c\r\n");
    QTest::newRow("device text, stamped") << stamp << device.repeated(2);
    QTest::newRow("device text, no stamp") << QString() << device.repeated(2);
}

void TestLogLayout::hexAsciiRowsBreakAsQt()
{
    QFETCH(QString, stamp);
    QFETCH(QByteArray, bytes);
    const QString rows = chunkText(bytes, VIEWMODE_HEX_ASCII);
    for (const auto &font : fontCases()) {
        // Widths that cut a row of 79 characters at every part of it: in the hex column, at the bars,
        // in the text column, and just short of and just past the whole row.
        std::vector<int> widths;
        const qreal advance = QFontMetricsF(font.second).horizontalAdvance(QLatin1Char('0'));
        for (int chars : {9, 13, 14, 16, 30, 47, 60, 61, 62, 66, 70, 77, 78, 79, 80, 95})
            widths.push_back(qRound(chars * advance) + 40);
        compareBreaks(font, stamp, rows, widths, stamp.size());
        if (QTest::currentTestFailed())
            return;
    }
}

void TestLogLayout::paintsWhatQtPaints_data()
{
    QTest::addColumn<QFont>("font");
    for (const auto &font : fontCases())
        QTest::newRow(qPrintable(font.first)) << font.second;
}

void TestLogLayout::paintsWhatQtPaints()
{
    QFETCH(QFont, font);
    Pane pane(520, font);
    pane.edit.setCursorWidth(0);
    for (int i = 0; i < 6; ++i)
        pane.append(QStringLiteral("10:00:0%1.000:").arg(i), hexText(40 + 97 * i, quint32(10 + i)));
    pane.append(QString(), QStringLiteral("I (12345) app: sensor=17, value=3.25 caf\u00e9"));
    pane.append(
        QStringLiteral("10:00:07.000:"),
        withLineSeparators(QStringLiteral("I (1) boot\r\nI (2) app: a much longer line that has to wrap "
                                          "at the pane's edge, and then some more words\r\n\r\nend  \r\n")));
    QTextCursor selection(pane.edit.document());
    selection.setPosition(30);
    selection.setPosition(400, QTextCursor::KeepAnchor);
    pane.edit.setTextCursor(selection);
    // A second selection over the device lines' ends, drawn as an extra selection.
    QTextEdit::ExtraSelection lines;
    lines.cursor = QTextCursor(pane.edit.document()->lastBlock().previous());
    lines.cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 20);
    lines.cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    lines.format.setBackground(QColor(QStringLiteral("#ffcc00")));
    pane.edit.setExtraSelections({lines});
    pane.edit.verticalScrollBar()->setValue(0);
    QCoreApplication::processEvents();
    const QImage ours = pane.edit.viewport()->grab().toImage();
    const QSizeF ourSize = pane.edit.document()->documentLayout()->documentSize();

    pane.edit.document()->setDocumentLayout(nullptr); // Qt's own
    pane.edit.resize(521, 300);
    pane.edit.resize(520, 300);
    pane.edit.verticalScrollBar()->setValue(0);
    QCoreApplication::processEvents();
    const QImage theirs = pane.edit.viewport()->grab().toImage();
    QCOMPARE(ourSize.height(), pane.edit.document()->documentLayout()->documentSize().height());
    // The same pixels, but for the selected line ends, whose marks may be a pixel column wider: at most
    // one column down the view. A line broken elsewhere or placed a pixel off changes thousands.
    QCOMPARE(ours.size(), theirs.size());
    int differing = 0;
    for (int y = 0; y < ours.height(); ++y)
        for (int x = 0; x < ours.width(); ++x)
            differing += ours.pixel(x, y) != theirs.pixel(x, y);
    QVERIFY2(differing < ours.height(), qPrintable(QString::number(differing)));
}

// The rows after the first stand under its hex column by their paragraph's indent: they paint as Qt
// paints the same rows with the indent as spaces, a click on a row lands where it is drawn, and in a
// pane too narrow for a row every line after the first keeps the indent, as Qt's own hanging indent.
void TestLogLayout::hexAsciiRowsPaintAsIndentedText_data()
{
    paintsWhatQtPaints_data();
}

void TestLogLayout::hexAsciiRowsPaintAsIndentedText()
{
    QFETCH(QFont, font);
    const QString stamp = QStringLiteral("10:00:00.000:");
    QByteArray bytes;
    for (int b = 0; b < 100; ++b)
        bytes += char(b * 37 % 256);
    const QString rows = chunkText(bytes, VIEWMODE_HEX_ASCII);
    // Wide enough for a row at any resolution: a wrapped row's overflow has the indent too.
    const int width = qRound(160 * QFontMetricsF(font).horizontalAdvance(QLatin1Char('0'))) + 40;
    auto grab = [&](Pane &pane) {
        pane.edit.setCursorWidth(0);
        pane.edit.verticalScrollBar()->setValue(0);
        QCoreApplication::processEvents();
        return pane.edit.viewport()->grab().toImage();
    };
    Pane ours(width, font);
    ours.append(stamp, rows);
    QTextCursor first(ours.edit.document());
    setRowIndent(first, stamp.size());
    const QImage ourImage = grab(ours);
    Pane theirs(width, font);
    theirs.edit.document()->setDocumentLayout(nullptr); // Qt's own
    theirs.append(stamp, indentRows(rows, stamp.size()));
    const QImage theirImage = grab(theirs);
    QCOMPARE(ourImage.size(), theirImage.size());
    QVERIFY(ourImage == theirImage);

    // The third pair of the fourth row: its place in the document lies after three rows and their
    // separators.
    QTextCursor probe(ours.edit.document());
    probe.setPosition(stamp.size() + 3 * (rows.indexOf(QChar::LineSeparator) + 1) + 6);
    QTest::mouseClick(ours.edit.viewport(), Qt::LeftButton, {}, ours.edit.cursorRect(probe).center());
    QCOMPARE(ours.edit.textCursor().position(), probe.position());
    QTextCursor spaced(theirs.edit.document());
    spaced.setPosition(probe.position() + 3 * stamp.size());
    QCOMPARE(ours.edit.cursorRect(probe), theirs.edit.cursorRect(spaced));

    const qreal advance =
        QFontMetricsF(ours.edit.document()->defaultFont()).horizontalAdvance(QLatin1Char('0'));
    const int narrow = qRound(50 * advance) + 40;
    ours.edit.resize(narrow, 300);
    const QImage ourNarrow = grab(ours);
    Pane hanging(narrow, font);
    hanging.edit.document()->setDocumentLayout(nullptr);
    hanging.append(stamp, rows);
    QTextBlockFormat format;
    format.setLeftMargin(stamp.size() * advance);
    format.setTextIndent(-stamp.size() * advance);
    QTextCursor(hanging.edit.document()).setBlockFormat(format);
    const QImage hangingImage = grab(hanging);
    QCOMPARE(ourNarrow.size(), hangingImage.size());
    QVERIFY(ourNarrow == hangingImage);
}

void TestLogLayout::followsTheEndAndTakesClicksSelectionAndTyping()
{
    MainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTextEdit *pane = part<LogEdit>(w, "txtEdtOutput");
    QVERIFY(logLayout(pane));
    QRandomGenerator generator(5);
    for (int i = 0; i < 300; ++i) {
        QByteArray data(1 + int(generator.bounded(3000)), Qt::Uninitialized);
        for (char &c : data)
            c = char(generator.bounded(256));
        w.onReceive(RxChunk{qint64(i) * 1000, data});
    }
    QCoreApplication::processEvents();
    QScrollBar *bar = pane->verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    // At the end as with Qt's own layout: the end in view, the bottom margin below it.
    const int margin = int(pane->document()->documentMargin());
    QCOMPARE(bar->value(), bar->maximum() - margin);
    QVERIFY(pane->viewport()->rect().contains(pane->cursorRect().center()));
    QCOMPARE(pane->document()->blockCount(), 301);

    // A click lands where the text is drawn; a shift-click selects up to there.
    const QTextBlock block = pane->document()->lastBlock().previous();
    const int first = block.position() + 20;
    const int second = block.position() + block.length() - 30;
    QTextCursor probe(pane->document());
    probe.setPosition(first);
    QTest::mouseClick(pane->viewport(), Qt::LeftButton, {}, pane->cursorRect(probe).center());
    QCOMPARE(pane->textCursor().position(), first);
    probe.setPosition(second);
    QTest::mouseClick(pane->viewport(), Qt::LeftButton, Qt::ShiftModifier, pane->cursorRect(probe).center());
    QCOMPARE(pane->textCursor().selectedText(), block.text().mid(20, second - first));

    // Typing replaces the selection; the next received line goes to the end and the view follows.
    QTest::keyClicks(pane, QStringLiteral("typed"));
    QVERIFY(pane->document()->lastBlock().previous().text().contains(QStringLiteral("typed")));
    // A line break typed into the middle renumbers the blocks after it; the heights follow.
    pane->moveCursor(QTextCursor::Start);
    QTest::keyClick(pane, Qt::Key_Right);
    QTest::keyClick(pane, Qt::Key_Return);
    QCOMPARE(pane->document()->blockCount(), 302);
    const qreal ours = logLayout(pane)->documentSize().height(); // before Qt's layout replaces this one
    QCOMPARE(ours, qtDocumentHeight(pane));
    w.onReceive(RxChunk{-1, QByteArray(2000, 'A')});
    QCoreApplication::processEvents();
    QCOMPARE(bar->value(), bar->maximum() - margin);
    QVERIFY(pane->toPlainText().endsWith(QStringLiteral("41 \n")));
}

// Millions of rows down, the document's coordinates are far larger than text drawing keeps exact. The
// same rows at the top, in the middle and at the end of a log of five million rows must show the same
// picture, their selection and search marks included, and take a click at the same place.
void TestLogLayout::farRowsPaintAndTakeClicksAsTheTopOnes()
{
    Pane pane(520);
    pane.edit.resize(520, 400);
    pane.edit.setCursorWidth(0);
    QTextDocument *doc = pane.edit.document();
    // Each copy is 64 blocks, its rows and the empty ones after it: whatever fraction of a pixel a
    // block's height has, 64 of them add up to whole pixels, and the scroll bar can stand at the same
    // place over every copy. The empty rows are line ends in a few long blocks, as one chunk's lines are.
    const int copyBlocks = 64;
    const int sampleBlocks = 6;
    const int emptyRows = 5000000 / (2 * (copyBlocks - sampleBlocks)) + 1;
    QVector<int> copyStarts;
    for (int copy = 0; copy < 3; ++copy) {
        copyStarts.append(doc->characterCount() - 1);
        for (int i = 0; i < 5; ++i)
            pane.append(QStringLiteral("10:00:0%1.000:").arg(i), hexText(60 + 400 * i, quint32(20 + i)));
        pane.append(QString(), withLineSeparators(QStringLiteral("I (1) boot\r\nI (2)\tapp: ready\r\n")));
        for (int i = sampleBlocks; i < copyBlocks && copy < 2; ++i)
            pane.append(QString(), QString(emptyRows - 1, QChar(QChar::LineSeparator)));
    }
    QVERIFY(doc->blockCount() > 2 * copyBlocks);
    LogLayout *layout = logLayout(&pane.edit);
    QVERIFY(layout);
    QScrollBar *bar = pane.edit.verticalScrollBar();
    bar->setValue(bar->maximum());
    QCoreApplication::processEvents();
    const int end = bar->value();
    const int lastCopy = 2 * copyBlocks;
    auto copyTop = [&](int copy) {
        return layout->blockBoundingRect(doc->findBlockByNumber(copy * copyBlocks)).top();
    };
    qint64 rows = 0;
    for (QTextBlock block = doc->begin(); block.blockNumber() < lastCopy; block = block.next())
        rows += std::max(0, layout->countLines(block)); // the rows with a tab are not counted
    QVERIFY(rows > 5000000);
    QCOMPARE(copyTop(2) - copyTop(0), std::round(copyTop(2) - copyTop(0)));

    // In the last rows of hex, where the view at the end shows them: a selection, a search whose current
    // match is in view, a place to click. Positions are counted from their copy's start.
    const QTextBlock hex = doc->findBlockByNumber(lastCopy + sampleBlocks - 2);
    const int hexEnd = hex.position() + hex.length() - copyStarts[2];
    const int from = hexEnd - 300;
    const int to = hexEnd - 60;
    const int probe = from - 100;
    const QString needle = doc->toPlainText().mid(copyStarts[2] + probe, 4);
    DocumentText text(doc);
    LogSearch search(text);
    auto *marks = new MatchHighlight(&pane.edit, search);
    auto currentMark = [&] {
        const QList<QTextEdit::ExtraSelection> shown = pane.edit.extraSelections();
        return shown.isEmpty() ? -1 : shown.last().cursor.selectionStart();
    };
    marks->setActive(true);
    QImage top;
    QRect topCursor;
    for (int copy : {0, 1, 2}) {
        const int at = copyStarts[copy];
        const int value = end - int(copyTop(2) - copyTop(copy));
        QVERIFY(value >= 0);
        bar->setValue(value);
        QTextCursor selection(doc);
        selection.setPosition(at + from);
        selection.setPosition(at + to, QTextCursor::KeepAnchor);
        pane.edit.setTextCursor(selection);
        QCOMPARE(bar->value(), value);
        search.setQuery(needle, Qt::CaseSensitive);
        search.find(LogSearch::Forward, at + probe);
        while (search.work(QDeadlineTimer(1000))) {
        }
        QCOMPARE(search.current(), at + probe);
        marks->refresh();
        QTRY_COMPARE(currentMark(), at + probe);
        const QImage image = pane.edit.viewport()->grab().toImage();
        QTextCursor probeCursor(doc);
        probeCursor.setPosition(at + probe);
        const QRect cursor = pane.edit.cursorRect(probeCursor);
        QTest::mouseClick(pane.edit.viewport(), Qt::LeftButton, {}, cursor.center());
        QCOMPARE(pane.edit.textCursor().position(), at + probe);
        probeCursor.setPosition(at + to);
        QTest::mouseClick(pane.edit.viewport(), Qt::LeftButton, Qt::ShiftModifier,
                          pane.edit.cursorRect(probeCursor).center());
        QCOMPARE(pane.edit.textCursor().selectionStart(), at + probe);
        QCOMPARE(pane.edit.textCursor().selectionEnd(), at + to);
        QCOMPARE(bar->value(), value);
        if (copy == 0) {
            top = image;
            topCursor = cursor;
            continue;
        }
        QCOMPARE(cursor, topCursor);
        QVERIFY2(image == top, qPrintable(QStringLiteral("copy %1 paints otherwise").arg(copy)));
    }

    // From the top, the current match at the end is brought into view and selected.
    bar->setValue(0);
    marks->reveal();
    QTextCursor match(doc);
    match.setPosition(search.current());
    QVERIFY(pane.edit.viewport()->rect().contains(pane.edit.cursorRect(match)));
    QCOMPARE(pane.edit.textCursor().selectionStart(), search.current());
}

void TestLogLayout::oddCharactersAndTablesTakeRealLayouts()
{
    MainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTextEdit *pane = part<LogEdit>(w, "txtEdtOutput");
    chooseView(w, VIEWMODE_ASCII);
    w.onReceive(RxChunk{-1, QByteArray("tab\there, escape \x1b[0m, ") + QByteArray(500, 'x')});
    pane->moveCursor(QTextCursor::End);
    pane->insertPlainText(QStringLiteral("wide \u4e2d\u6587 ").repeated(60));
    QCoreApplication::processEvents();
    LogLayout *layout = logLayout(pane);
    QVERIFY(layout);
    for (QTextBlock block = pane->document()->begin(); block.isValid(); block = block.next())
        if (!block.text().isEmpty())
            QVERIFY(layout->lineStarts(block).empty());
    const qreal ours = layout->documentSize().height(); // before Qt's layout replaces this one
    QCOMPARE(ours, qtDocumentHeight(pane));

    // A pasted table is more than a log: Qt's own layout takes the pane until it is cleared.
    QTextCursor cursor(pane->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertTable(2, 2);
    QTRY_VERIFY(!logLayout(pane));
    QCOMPARE(pane->document()->rootFrame()->childFrames().size(), 1);
    w.onClear();
    QVERIFY(logLayout(pane));
    w.onReceive(RxChunk{-1, QByteArray("after")});
    QCOMPARE(pane->toPlainText(), QStringLiteral("after\n"));
}

QTEST_MAIN(TestLogLayout)
#include "tst_x11_loglayout.moc"
