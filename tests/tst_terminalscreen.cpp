// tests/tst_terminalscreen.cpp — what received bytes make of the terminal screen: the rows, the cells'
// colours and attributes, the cursor, the answers to the device and the history. Every case also runs
// split in two at every byte, as chunks from the port come, and must give the same.
#include "terminal/terminalscreen.h"

#include <QtTest>

namespace
{

// The two rows that use this pass "1;" and 40 and then add one last parameter, so the screen
// receives 41 parameters in a single sequence.
QByteArray repeated(const char *piece, int times)
{
    QByteArray bytes;
    for (int i = 0; i < times; ++i)
        bytes += piece;
    return bytes;
}

// A literal handed over as bytes is converted to QByteArray first and ends at its first NUL; the
// size passed on is that of the array.
void feed(TerminalScreen &screen, const QByteArray &bytes)
{
    screen.feed(bytes.constData(), size_t(bytes.size()));
}

// The rows joined by '|', trailing spaces and empty rows at the end left out.
QString screenText(const TerminalScreen &screen)
{
    QStringList rows;
    for (int r = 0; r < screen.rows(); ++r)
        rows << QString::fromStdString(screen.rowText(r));
    // Only rows after the last written one go. Empty rows above or between stay as bare
    // separators: an X alone in the third row at column 4 gives "||    X", and a blank screen
    // gives an empty string.
    while (!rows.isEmpty() && rows.last().isEmpty())
        rows.removeLast();
    return rows.join(QLatin1Char('|'));
}

// Everything a feed leaves: every cell, the cursor, the modes and what the owner takes.
QString state(TerminalScreen &screen)
{
    // The take calls below empty what they return, so the screen can't be const and a second call
    // on it would give another string. Call this once per screen, after the last feed. The dirty
    // rows are not part of the result.
    QString s;
    for (int r = 0; r < screen.rows(); ++r)
        for (int c = 0; c < screen.cols(); ++c) {
            const TermCell &cell = screen.cell(r, c);
            s += QStringLiteral("%1,%2,%3,%4;").arg(uint(cell.ch)).arg(cell.fg).arg(cell.bg).arg(cell.attrs);
        }
    s += QStringLiteral("cursor %1,%2 %3%4%5%6%7 ")
             .arg(screen.cursorRow())
             .arg(screen.cursorCol())
             .arg(screen.cursorVisible())
             .arg(screen.altScreen())
             .arg(screen.applicationCursorKeys())
             .arg(screen.bracketedPaste())
             .arg(screen.takeBell());
    // The title and the replies come from the bytes under test, so they are appended rather than
    // passed to arg(), where a percent sign followed by a digit would count as a place marker.
    s += QString::fromStdString(screen.title() + '|' + screen.takeReplies() + '|');
    for (const std::string &line : screen.takeHistory())
        s += QString::fromStdString(line) + QLatin1Char('/');
    return s;
}

// The bytes fed whole, and split in two at every position, give the same state. A failure names the
// first position that differs.
void expectSameWhenSplit(int cols, int rows, const QByteArray &bytes)
{
    TerminalScreen whole(cols, rows);
    feed(whole, bytes);
    const QString expected = state(whole);
    // Both parts hold at least one byte, so input of one byte or none is not split at all. The
    // work grows with the square of the length: the row with the 5000-byte title feeds about 25
    // million bytes.
    for (int at = 1; at < bytes.size(); ++at) {
        // A fresh screen for each position: whatever an earlier split left would otherwise show up
        // in the comparison.
        TerminalScreen split(cols, rows);
        feed(split, bytes.left(at));
        feed(split, bytes.mid(at));
        // QFAIL returns from this helper only, not from the test that called it. The tests call it
        // as their last step, so nothing runs on after a failure here.
        if (state(split) != expected)
            QFAIL(qPrintable(QStringLiteral("differs when split at byte %1").arg(at)));
    }
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data is not a test itself: it fills
// the table for the slot of the same name, which then runs once per row and fetches the columns by
// name. A new column needs a value in each row, in the order in which the columns were added.
class TestTerminalScreen : public QObject
{
    Q_OBJECT
private slots:
    void screen_data();
    void screen();
    void cells_data();
    void cells();
    void replies_data();
    void replies();
    void modes_data();
    void modes();
    void history_data();
    void history();
    void alternateScreen_data();
    void alternateScreen();
    void resize();
    void dirtyRows();
};

void TestTerminalScreen::screen_data()
{
    QTest::addColumn<int>("cols");
    QTest::addColumn<QByteArray>("bytes");
    // A plain string literal streamed into a row is stored as a QString, which suits this column.
    // The bytes column needs a QByteArray, so literals there are wrapped or joined to one.
    QTest::addColumn<QString>("text"); // rows joined by '|'
    // The expected cursor counts from 0, while the positions inside the sequences count from 1.
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    // Fills the five rows exactly, with no line end after the last, so nothing has scrolled yet
    // and the cursor stands at row 4, column 1. The scrolling cases start from here.
    const QByteArray five = "1\r\n2\r\n3\r\n4\r\n5";
    // Text and C0 controls.
    QTest::newRow("CR returns, LF only descends") << 10 << QByteArray("abc\rXY\n") << "XYc" << 1 << 2;
    QTest::newRow("BS steps back") << 10 << QByteArray("abc\b\bX") << "aXc" << 0 << 2;
    QTest::newRow("BS stops at the left") << 10 << QByteArray("\bab") << "ab" << 0 << 2;
    // The stops lie at columns 8 and 16: b lands on 8, c on 16, and the cursor ends on 17.
    QTest::newRow("HT to every eighth column")
        << 20 << QByteArray("a\tb\tc") << "a       b       c" << 0 << 17;
    QTest::newRow("HT stops at the last column") << 10 << QByteArray("\t\t\tx") << "         x" << 0 << 9;
    // The stop is set at column 2, where "ab" left the cursor; after CR the tab goes there instead
    // of to column 8.
    QTest::newRow("HTS sets a stop") << 10 << QByteArray("ab\033H\r\tX") << "abX" << 0 << 3;
    QTest::newRow("TBC clears them") << 10 << QByteArray("\033[3g\tx") << "         x" << 0 << 9;
    // Two stops forward from column 0 is 16, where x is written. One stop back from 17 is 16
    // again, so y replaces x.
    QTest::newRow("CHT and CBT") << 20 << QByteArray("\033[2Ix\033[Zy") << "                y" << 0 << 17;
    QTest::newRow("BEL and DEL show nothing") << 10 << QByteArray("a\a\177b") << "ab" << 0 << 2;
    // Nine bytes make three characters, and the cursor at 3 shows that the emoji takes one cell
    // like the others.
    QTest::newRow("UTF-8") << 10 << QByteArray("\xe2\x82\xac\xc3\xa9\xf0\x9f\x98\x80") << "€é😀" << 0 << 3;
    // Autowrap.
    QTest::newRow("wrap at the right margin")
        << 10 << QByteArray("0123456789AB") << "0123456789|AB" << 1 << 2;
    // After the tenth character the cursor stays on column 9 and only the next printed character
    // moves to the new row. Without this wait, text that exactly fills the bottom row would scroll
    // the screen at once.
    QTest::newRow("last column: the wrap waits") << 10 << QByteArray("0123456789") << "0123456789" << 0 << 9;
    QTest::newRow("CR cancels a waiting wrap") << 10 << QByteArray("0123456789\rX") << "X123456789" << 0 << 1;
    QTest::newRow("a move cancels it") << 10 << QByteArray("0123456789\033[1;1HX") << "X123456789" << 0 << 1;
    // A, B and é each land on column 9 in turn, so the last one stays.
    QTest::newRow("autowrap off overwrites the last column")
        << 10 << QByteArray("\033[?7l0123456789AB\xc3\xa9") << "012345678é" << 0 << 9;
    QTest::newRow("LF returns too in newline mode")
        << 10 << QByteArray("\033[20hab\ncd") << "ab|cd" << 1 << 2;
    QTest::newRow("LF at the bottom scrolls") << 10 << five + "\r\n6"
                                              << "2|3|4|5|6" << 4 << 1;
    // Erasing.
    QTest::newRow("EL to the end") << 10 << QByteArray("abcdef\033[3D\033[K") << "abc" << 0 << 3;
    // The cell under the cursor is erased too: with the cursor on column 3, columns 0 to 3 go and
    // "ef" stays where it was.
    QTest::newRow("EL from the start") << 10 << QByteArray("abcdef\033[3D\033[1K") << "    ef" << 0 << 3;
    QTest::newRow("EL the line") << 10 << QByteArray("abcdef\033[2K") << "" << 0 << 6;
    QTest::newRow("ED to the end") << 10 << QByteArray("a\r\nbcd\r\nef\033[2;2H\033[J") << "a|b" << 1 << 1;
    // Row 0 goes whole, and row 1 up to and including the cursor's column 1, which turns "bcd"
    // into "  d".
    QTest::newRow("ED from the start")
        << 10 << QByteArray("a\r\nbcd\r\nef\033[2;2H\033[1J") << "|  d|ef" << 1 << 1;
    QTest::newRow("ED all") << 10 << QByteArray("a\r\nbcd\r\nef\033[2;2H\033[2J") << "" << 1 << 1;
    QTest::newRow("ECH") << 10 << QByteArray("abcdef\033[1;2H\033[3X") << "a   ef" << 0 << 1;
    // Cursor moves.
    QTest::newRow("CUP") << 10 << QByteArray("\033[3;5HX") << "||    X" << 2 << 5;
    QTest::newRow("CUP clamps") << 10 << QByteArray("\033[10;20HX") << "||||         X" << 4 << 9;
    // The path is (1,4), up to (0,4) for a, down two from (0,5) to (2,5) for b, right two from
    // column 6 to 8 for c, then left nine from column 9 to 0 for d.
    QTest::newRow("CUU CUD CUF CUB") << 10 << QByteArray("\033[2;5H\033[Aa\033[2Bb\033[2Cc\033[9Dd")
                                     << "    a||d    b  c" << 2 << 1;
    QTest::newRow("CHA VPA CPL") << 10 << QByteArray("\033[5Gx\033[3dy\033[Fz") << "    x|z|     y" << 1 << 1;
    QTest::newRow("zero counts as one") << 10 << QByteArray("ab\033[0Dc") << "ac" << 0 << 2;
    // An octal escape takes at most three digits, so "\0337" is ESC followed by the character 7.
    // The position saved is (0,2), and d is written there after the detour to the third row.
    QTest::newRow("DECSC and DECRC") << 10 << QByteArray("ab\0337\033[3;3Hc\0338d") << "abd||  c" << 0 << 3;
    QTest::newRow("CSI s and u") << 10 << QByteArray("ab\033[s\033[3;3Hc\033[ud") << "abd||  c" << 0 << 3;
    // Scroll region.
    QTest::newRow("LF scrolls inside the region") << 10 << five + "\033[2;4r\033[4;1H\nX"
                                                  << "1|3|4|X|5" << 3 << 1;
    // The region is rows 1 to 3 and the cursor is on row 2. The new blank row pushes 3 down to the
    // region's last row, 4 is lost, and 5 below the region doesn't move.
    QTest::newRow("IL inside the region") << 10 << five + "\033[2;4r\033[3;1H\033[LX"
                                          << "1|2|X|3|5" << 2 << 1;
    // Rows 2 and 3 go and 4 moves up to take their place. The two blank rows appear at the
    // region's bottom, above 5.
    QTest::newRow("DL inside the region") << 10 << five + "\033[2;4r\033[2;1H\033[2M"
                                          << "1|4|||5" << 1 << 0;
    QTest::newRow("IL outside the region does nothing") << 10 << five + "\033[2;3r\033[5;1H\033[L"
                                                        << "1|2|3|4|5" << 4 << 0;
    QTest::newRow("RI at the region's top") << 10 << five + "\033[2;4r\033[2;1H\033MX"
                                            << "1|X|2|3|5" << 1 << 1;
    // Two up leaves 3, 4, 5 and two blank rows; one down puts a blank row on top. The rows that
    // scrolled out don't come back, and the cursor doesn't move with the text.
    QTest::newRow("SU and SD") << 10 << five + "\033[2S\033[T"
                               << "|3|4|5" << 4 << 1;
    // Rows count from the region's top, so 1;1 is screen row 1. Row 9 is held at the region's
    // bottom, screen row 2, not at the screen's.
    QTest::newRow("origin mode") << 10 << QByteArray("\033[2;3r\033[?6h\033[1;1HX\033[9;1HY") << "|X|Y" << 2
                                 << 1;
    // Inserting and deleting characters.
    QTest::newRow("ICH") << 10 << QByteArray("abcdef\033[1;3H\033[2@") << "ab  cdef" << 0 << 2;
    QTest::newRow("DCH") << 10 << QByteArray("abcdef\033[1;2H\033[2P") << "adef" << 0 << 1;
    QTest::newRow("insert mode") << 10 << QByteArray("abc\r\033[4hXY") << "XYabc" << 0 << 2;
    QTest::newRow("REP") << 10 << QByteArray("a\033[3b") << "aaaa" << 0 << 4;
    QTest::newRow("line drawing") << 10 << QByteArray("\033(0lqk\033(Bq") << "┌─┐q" << 0 << 4;
    QTest::newRow("DECALN") << 3 << QByteArray("\033#8") << "EEE|EEE|EEE|EEE|EEE" << 0 << 0;
    QTest::newRow("RIS") << 10 << QByteArray("abc\033[31m\033cd") << "d" << 0 << 1;
    // Malformed and unknown sequences leave nothing behind.
    QTest::newRow("huge parameter") << 10 << QByteArray("\033[99999999999999999999Cx") << "         x" << 0
                                    << 9;
    // The 41 parameters are read to the final m and then dropped together. That the colour and
    // attributes stay as they were is checked in the cells table.
    QTest::newRow("too many parameters") << 10 << "a\033[" + repeated("1;", 40) + "31mb"
                                         << "ab" << 0 << 2;
    QTest::newRow("unknown final") << 10 << QByteArray("a\033[5yb") << "ab" << 0 << 2;
    QTest::newRow("unknown private mode") << 10 << QByteArray("a\033[?1234;5hb") << "ab" << 0 << 2;
    QTest::newRow("intermediates") << 10 << QByteArray("a\033[1 qb\033[1$$$pc") << "abc" << 0 << 3;
    // The sequence is consumed up to its C but moves nothing: b follows a directly.
    QTest::newRow("marker after a parameter") << 10 << QByteArray("a\033[1?5Cb") << "ab" << 0 << 2;
    // The second ESC starts afresh, so the bold sequence after it is still read. The last ESC is
    // left waiting for a byte and shows nothing.
    QTest::newRow("stray ESC") << 10 << QByteArray("a\033\033[1mb\033") << "ab" << 0 << 2;
    QTest::newRow("ESC before a character") << 10 << QByteArray("a\033\xc3\xa9") << "aé" << 0 << 2;
    QTest::newRow("CAN ends a sequence") << 10 << QByteArray("a\033[3\030b") << "ab" << 0 << 2;
    QTest::newRow("SUB ends a sequence") << 10 << QByteArray("a\033[31\032b") << "ab" << 0 << 2;
    // The CR acts at once, in the middle of the sequence, which then goes on: the cursor returns
    // to 0, moves right by 2, and d replaces c.
    QTest::newRow("controls inside a sequence") << 10 << QByteArray("abc\033[\r2Cd") << "abd" << 0 << 3;
    QTest::newRow("OSC ended by BEL") << 10 << QByteArray("a\033]0;title\ab") << "ab" << 0 << 2;
    QTest::newRow("OSC ended by ST") << 10 << QByteArray("a\033]2;t\r\n\033\\b") << "ab" << 0 << 2;
    QTest::newRow("long OSC") << 10 << "a\033]0;" + QByteArray(5000, 'x') + "\ab"
                              << "ab" << 0 << 2;
    // BEL ends an OSC but not a DCS. If it did, the CR and LF after it would act, and b would land
    // in the second row.
    QTest::newRow("DCS") << 10 << QByteArray("a\033Pq#0;2;0\a\r\n\033\\b") << "ab" << 0 << 2;
    QTest::newRow("APC PM SOS") << 10 << QByteArray("a\033_x\033\\\033^y\033\\\033Xz\033\\b") << "ab" << 0
                                << 2;
    // The literal is in two pieces because a hex escape takes as many hex digits as follow, and b
    // is one.
    QTest::newRow("bad byte") << 10
                              << QByteArray("a\xff"
                                            "b")
                              << "a\uFFFDb" << 0 << 3;
    // The two bytes of the cut character give a single replacement mark, and the byte that cut it
    // keeps its own meaning: x is printed, and ESC starts a sequence that moves the cursor from 3
    // to 4 before y.
    QTest::newRow("cut character") << 10 << QByteArray("\xe2\x82x\xe2\x82\033[Cy") << "\uFFFDx\uFFFD y" << 0
                                   << 5;
    QTest::newRow("overlong form") << 10 << QByteArray("\xc0\xaf") << "\uFFFD\uFFFD" << 0 << 2;
    // Three marks, unlike the cut character's one: these bytes can't begin a valid character
    // together, so each is replaced by itself.
    QTest::newRow("surrogate") << 10 << QByteArray("\xed\xa0\x80") << "\uFFFD\uFFFD\uFFFD" << 0 << 3;
    QTest::newRow("C1 as UTF-8 is consumed") << 10
                                             << QByteArray("a\xc2\x9b"
                                                           "b")
                                             << "ab" << 0 << 2;
    // A lone 0x9b is invalid UTF-8, so it gives a mark and the "1m" after it is plain text. The
    // same code point encoded in two bytes, in the row above, is swallowed without a mark.
    QTest::newRow("C1 as a byte is no CSI") << 10
                                            << QByteArray("a\x9b"
                                                          "1m")
                                            << "a\uFFFD1m" << 0 << 4;
}

void TestTerminalScreen::screen()
{
    QFETCH(int, cols);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(int, row);
    QFETCH(int, col);
    // The expected texts rely on five rows; only the width comes from the table.
    TerminalScreen screen(cols, 5);
    feed(screen, bytes);
    QCOMPARE(screenText(screen), text);
    QCOMPARE(screen.cursorRow(), row);
    QCOMPARE(screen.cursorCol(), col);
    expectSameWhenSplit(cols, 5, bytes);
}

void TestTerminalScreen::cells_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("col"); // in the first row
    QTest::addColumn<QString>("ch");
    QTest::addColumn<uint>("fg");
    QTest::addColumn<uint>("bg");
    QTest::addColumn<int>("attrs");
    const uint none = TermColor::Default;
    // The letters of "dir" are in columns 0 to 2, "run" in 5 to 7 and "plain" from 10 on, which is
    // where the three rows below look. Bold leaves the colour index at 4 or 2, with no shift to
    // the bright ones.
    const QByteArray ls = "\033[0m\033[01;34mdir\033[0m  \033[01;32mrun\033[0m  plain";
    QTest::newRow("ls: a directory") << ls << 0 << "d" << TermColor::indexed(4) << none << int(AttrBold);
    QTest::newRow("ls: a program") << ls << 5 << "r" << TermColor::indexed(2) << none << int(AttrBold);
    QTest::newRow("ls: after the reset") << ls << 10 << "p" << none << none << 0;
    // The bright codes map to indexes 8 to 15: 92 gives 10 and 103 gives 11.
    QTest::newRow("bright") << QByteArray("\033[92;103mx") << 0 << "x" << TermColor::indexed(10)
                            << TermColor::indexed(11) << 0;
    QTest::newRow("256 with semicolons") << QByteArray("\033[38;5;208;48;5;17mx") << 0 << "x"
                                         << TermColor::indexed(208) << TermColor::indexed(17) << 0;
    QTest::newRow("256 with colons") << QByteArray("\033[38:5:208;4mx") << 0 << "x" << TermColor::indexed(208)
                                     << none << int(AttrUnderline);
    QTest::newRow("24-bit with semicolons") << QByteArray("\033[38;2;10;20;30;1mx") << 0 << "x"
                                            << TermColor::rgb(10, 20, 30) << none << int(AttrBold);
    // The background form has an empty field between the 2 and the red value, the foreground form
    // has none. Both must be read, or the red, green and blue values would shift by one.
    QTest::newRow("24-bit with colons and a colour space")
        << QByteArray("\033[48:2::10:20:30;38:2:1:2:3mx") << 0 << "x" << TermColor::rgb(1, 2, 3)
        << TermColor::rgb(10, 20, 30) << 0;
    // 300 is used up as the index though it sets no colour, so the 7 after it still counts as
    // inverse.
    QTest::newRow("index out of range, the rest read")
        << QByteArray("\033[38;5;300;7mx") << 0 << "x" << none << none << int(AttrInverse);
    // The incomplete form is dropped with its values: the red set before stays, and neither the 2
    // nor the 1 is taken as an attribute of its own.
    QTest::newRow("cut 24-bit form keeps the colour")
        << QByteArray("\033[31m\033[38;2;1mx") << 0 << "x" << TermColor::indexed(1) << none << 0;
    // Eight attributes are set but seven codes clear them, since 22 ends both bold and faint.
    QTest::newRow("attributes off one by one")
        << QByteArray("\033[1;2;3;4;5;7;8;9m\033[22;23;24;25;27;28;29mx") << 0 << "x" << none << none << 0;
    QTest::newRow("4:0 is no underline")
        << QByteArray("\033[4m\033[4:0;3mx") << 0 << "x" << none << none << int(AttrItalic);
    QTest::newRow("empty SGR resets") << QByteArray("\033[1;31;42m\033[mx") << 0 << "x" << none << none << 0;
    QTest::newRow("39 and 49") << QByteArray("\033[31;41;4m\033[39;49mx") << 0 << "x" << none << none
                               << int(AttrUnderline);
    // The erased cell holds a space with the current background, 44 being index 4.
    QTest::newRow("erase takes the background")
        << QByteArray("ab\033[44m\033[1;1H\033[K") << 1 << " " << none << TermColor::indexed(4) << 0;
    // Bold missing from the result shows that the sequence is dropped whole: had the parameters
    // that fit been applied, the leading 1s would have set it.
    QTest::newRow("too many parameters change nothing")
        << "\033[31m\033[" + repeated("1;", 40) + "4mx" << 0 << "x" << TermColor::indexed(1) << none << 0;
}

void TestTerminalScreen::cells()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, col);
    QFETCH(QString, ch);
    QFETCH(uint, fg);
    QFETCH(uint, bg);
    QFETCH(int, attrs);
    TerminalScreen screen(20, 3);
    feed(screen, bytes);
    const TermCell &cell = screen.cell(0, col);
    QCOMPARE(QString::fromUcs4(&cell.ch, 1), ch);
    QCOMPARE(cell.fg, fg);
    QCOMPARE(cell.bg, bg);
    QCOMPARE(int(cell.attrs), attrs);
    expectSameWhenSplit(20, 3, bytes);
}

void TestTerminalScreen::replies_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("replies");
    QTest::newRow("status") << QByteArray("\033[5n") << QByteArray("\033[0n");
    QTest::newRow("cursor position") << QByteArray("\033[3;4H\033[6n") << QByteArray("\033[3;4R");
    // The cursor is on screen row 3, counted from 1, but the report gives 2, counted from the
    // region's top, as the move did.
    QTest::newRow("position in origin mode")
        << QByteArray("\033[2;4r\033[?6h\033[2;3H\033[6n") << QByteArray("\033[2;3R");
    // The report names column 10, the last one, and not a column past the edge.
    QTest::newRow("position while a wrap waits")
        << QByteArray("0123456789\033[6n") << QByteArray("\033[1;10R");
    QTest::newRow("DEC position") << QByteArray("\033[?6n") << QByteArray("\033[?1;1R");
    // Answers to several questions gather in one string, in the order asked, until they are taken.
    QTest::newRow("primary attributes")
        << QByteArray("\033[c\033[0c") << QByteArray("\033[?62;22c\033[?62;22c");
    QTest::newRow("secondary attributes") << QByteArray("\033[>c") << QByteArray("\033[>1;10;0c");
    QTest::newRow("unknown questions unanswered") << QByteArray("\033[1c\033[7n\033[=c") << QByteArray();
}

void TestTerminalScreen::replies()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, replies);
    TerminalScreen screen(10, 5);
    feed(screen, bytes);
    QCOMPARE(QByteArray::fromStdString(screen.takeReplies()), replies);
    // Taking the replies empties them; otherwise the device would get the same answer again after
    // each chunk.
    QVERIFY(screen.takeReplies().empty());
    expectSameWhenSplit(10, 5, bytes);
}

void TestTerminalScreen::modes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("appCursor");
    QTest::addColumn<bool>("cursorVisible");
    QTest::addColumn<bool>("bracketed");
    QTest::addColumn<bool>("bell");
    QTest::addColumn<QString>("title");
    QTest::newRow("at start") << QByteArray() << false << true << false << false << "";
    QTest::newRow("set") << QByteArray("\033[?1;2004h\033[?25l") << true << false << true << false << "";
    QTest::newRow("set and reset") << QByteArray("\033[?1h\033[?2004h\033[?25l\033[?1;2004l\033[?25h")
                                   << false << true << false << false << "";
    QTest::newRow("DECSTR") << QByteArray("\033[?1h\033[?25l\033[!p") << false << true << false << false
                            << "";
    QTest::newRow("RIS") << QByteArray("\033]0;t\a\033[?1;2004h\033c") << false << true << false << false
                         << "";
    QTest::newRow("bell") << QByteArray("a\a") << false << true << false << true << "";
    // The icon name between the two titles must not become the title, and the last title, in
    // UTF-8, wins.
    QTest::newRow("titles") << QByteArray("\033]0;one\a\033]1;icon\a\033]2;\xc3\xa9t\xc3\xa9\033\\") << false
                            << true << false << false << "été";
}

void TestTerminalScreen::modes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, appCursor);
    QFETCH(bool, cursorVisible);
    QFETCH(bool, bracketed);
    QFETCH(bool, bell);
    QFETCH(QString, title);
    TerminalScreen screen(10, 5);
    feed(screen, bytes);
    QCOMPARE(screen.applicationCursorKeys(), appCursor);
    QCOMPARE(screen.cursorVisible(), cursorVisible);
    QCOMPARE(screen.bracketedPaste(), bracketed);
    QCOMPARE(screen.takeBell(), bell);
    QVERIFY(!screen.takeBell());
    QCOMPARE(QString::fromStdString(screen.title()), title);
}

void TestTerminalScreen::history_data()
{
    QTest::addColumn<int>("cols");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("text");
    // Five lines on three rows scroll twice, so a and b leave. The blanks after b are cut.
    QTest::newRow("lines leave the top")
        << 10 << QByteArray("a\r\nb  \r\nc\r\nd\r\ne") << QStringList{"a", "b"} << "c|d|e";
    // The line fills rows "01234", "56789" and "ab", which leave one by one as x, y and z scroll
    // the screen. They are handed over joined, once the last of them is out.
    QTest::newRow("a wrapped line leaves whole")
        << 5 << QByteArray("0123456789ab\r\nx\r\ny\r\nz") << QStringList{"0123456789ab"} << "x|y|z";
    QTest::newRow("its first rows wait for the last")
        << 5 << QByteArray("0123456789abcdef") << QStringList{} << "56789|abcde|f";
    // "01234" had already left and was waiting for the rest of its line. With that rest erased, it
    // is handed over as it is.
    QTest::newRow("an erased rest ends it")
        << 5 << QByteArray("0123456789abcdef\033[2J") << QStringList{"01234"} << "";
    // A region that starts at the screen's top feeds the history even if it ends above the bottom.
    // In the next row, where the region starts lower, the a that scrolls out is lost.
    QTest::newRow("region at the top")
        << 10 << QByteArray("\033[1;2ra\r\nb\r\nc\033[3;1Hz") << QStringList{"a"} << "b|c|z";
    QTest::newRow("region below the top")
        << 10 << QByteArray("x\033[2;3r\033[2;1Ha\nb\nc") << QStringList{} << "x| b|  c";
    QTest::newRow("SU") << 10 << QByteArray("a\r\nb\033[S") << QStringList{"a"} << "b";
    QTest::newRow("DL") << 10 << QByteArray("a\r\nb\033[1;1H\033[M") << QStringList{} << "b";
    QTest::newRow("alternate screen")
        << 10 << QByteArray("\033[?1049ha\r\nb\r\nc\r\nd") << QStringList{} << "b|c|d";
    QTest::newRow("RIS") << 10 << QByteArray("a\r\nb\033c") << QStringList{} << "";
}

void TestTerminalScreen::history()
{
    QFETCH(int, cols);
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    QFETCH(QString, text);
    TerminalScreen screen(cols, 3);
    feed(screen, bytes);
    QCOMPARE(screenText(screen), text);
    QStringList taken;
    for (const std::string &line : screen.takeHistory())
        taken << QString::fromStdString(line);
    QCOMPARE(taken, lines);
    QVERIFY(screen.takeHistory().empty());
    expectSameWhenSplit(cols, 3, bytes);
}

void TestTerminalScreen::alternateScreen_data()
{
    QTest::addColumn<QByteArray>("enter");
    QTest::addColumn<QByteArray>("leave");
    QTest::addColumn<bool>("cursorRestored");
    QTest::addColumn<bool>("altKept"); // what the alternate screen held is there on entering again
    QTest::newRow("1049") << QByteArray("\033[?1049h") << QByteArray("\033[?1049l") << true << true;
    // Leaving by 1047 clears the alternate screen; leaving by 47 or 1049 does not.
    QTest::newRow("1047") << QByteArray("\033[?1047h") << QByteArray("\033[?1047l") << false << false;
    QTest::newRow("47") << QByteArray("\033[?47h") << QByteArray("\033[?47l") << false << true;
}

void TestTerminalScreen::alternateScreen()
{
    QFETCH(QByteArray, enter);
    QFETCH(QByteArray, leave);
    QFETCH(bool, cursorRestored);
    QFETCH(bool, altKept);
    TerminalScreen screen(10, 3);
    feed(screen, "one\r\ntwo\033[31m");
    // Four lines on three rows push "full" off the top, so the history check further down can
    // prove that the alternate screen adds none. The pen is reset here so that the red seen later
    // can only be the restored one.
    feed(screen, enter + "\033[H\033[2J\033[0mfull\r\nscreen\r\nprogram\r\nhere");
    QVERIFY(screen.altScreen());
    QCOMPARE(screenText(screen), QStringLiteral("screen|program|here"));
    // Empties the list, so that the rows reported after leaving are those that leaving marked. All
    // three are expected, the blank one too, since each showed other text.
    screen.takeDirtyRows();
    feed(screen, leave);
    QVERIFY(!screen.altScreen());
    QCOMPARE(screenText(screen), QStringLiteral("one|two"));
    QCOMPARE(screen.takeDirtyRows(), (std::vector<int>{0, 1, 2}));
    QVERIFY(screen.takeHistory().empty());
    if (cursorRestored) {
        QCOMPARE(screen.cursorRow(), 1);
        QCOMPARE(screen.cursorCol(), 3);
        feed(screen, "x");
        QCOMPARE(screen.cell(1, 3).fg, TermColor::indexed(1)); // the pen comes back with the cursor
    }
    // Entering by 47 doesn't clear, so it shows what the alternate screen still holds from before.
    feed(screen, "\033[?47h");
    QCOMPARE(screenText(screen), altKept ? QStringLiteral("screen|program|here") : QString());
}

void TestTerminalScreen::resize()
{
    TerminalScreen screen(10, 4);
    feed(screen, "1\r\n2\r\n3\r\n4\033[1;3r\033[4;1H");
    screen.resize(10, 2); // the cursor's row stays: two rows leave the top
    QCOMPARE(screenText(screen), QStringLiteral("3|4"));
    QCOMPARE(screen.cursorRow(), 1);
    QCOMPARE(screen.takeHistory(), (std::vector<std::string>{"1", "2"}));
    feed(screen, "\r\n5"); // the region is the whole screen again
    QCOMPARE(screenText(screen), QStringLiteral("4|5"));
    QCOMPARE(screen.takeHistory(), std::vector<std::string>{"3"});

    screen.resize(3, 3); // narrower: cut, not reflowed; taller: blank rows below
    QCOMPARE(screenText(screen), QStringLiteral("4|5"));
    // The move is held at the last cell, (2,2), where a is written. b then wraps and scrolls,
    // which sends 4 to the history, and d leaves the cursor on the last column.
    feed(screen, "\033[9;9Habcd");
    QCOMPARE(screenText(screen), QStringLiteral("5|  a|bcd"));
    QCOMPARE(screen.cursorCol(), 2);
    QCOMPARE(screen.takeHistory(), std::vector<std::string>{"4"});

    // The main screen's cursor is the saved one while the alternate screen is on.
    feed(screen, "\033[1;1H\033[?1049h\033[3;3H");
    // The saved cursor is on row 0, so the main screen keeps its top row and loses the two below
    // without adding to the history. Had the alternate cursor on row 2 been used, rows would have
    // left the top instead.
    screen.resize(2, 1);
    QCOMPARE(screen.cursorRow(), 0);
    QVERIFY(screen.takeHistory().empty());
    feed(screen, "\033[?1049l");
    QCOMPARE(screenText(screen), QStringLiteral("5"));
    QCOMPARE(screen.cursorRow(), 0);
    QCOMPARE(screen.cursorCol(), 0);
}

void TestTerminalScreen::dirtyRows()
{
    TerminalScreen screen(10, 4);
    // A new screen reports all its rows, so that the first paint is complete.
    QCOMPARE(screen.takeDirtyRows(), (std::vector<int>{0, 1, 2, 3}));
    QVERIFY(screen.takeDirtyRows().empty());
    feed(screen, "\033[3;1Habc");
    QCOMPARE(screen.takeDirtyRows(), (std::vector<int>{0, 2})); // the cursor left row 0
    feed(screen, "\033[?25l");
    // Hiding the cursor changes no text, but the row it stood on must be painted again.
    QCOMPARE(screen.takeDirtyRows(), std::vector<int>{2});
    // From row 2 the first LF goes to row 3 and the other two scroll, which shifts the text of the
    // whole screen.
    feed(screen, "\r\n\n\n");
    QCOMPARE(screen.takeDirtyRows(), (std::vector<int>{0, 1, 2, 3}));
}

// No application object is made, so this test can't use anything that needs one. The moc file is
// included below because the class with Q_OBJECT is declared in this source file and not in a
// header.
QTEST_APPLESS_MAIN(TestTerminalScreen)
#include "tst_terminalscreen.moc"
