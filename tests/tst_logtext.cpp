// tests/tst_logtext.cpp — received bytes and times as the log pane shows them.
#include "log/pane/logtext.h"

#include <QtTest>

#include <limits>

namespace
{

// One HEX+ASCII row from its pairs and its characters.
QString row(const QString &pairs, const QString &chars)
{
    // Sixteen pairs of three characters fill 48 columns, so padding to 48 puts the first bar in
    // the same column on short rows: "41 " gets 45 spaces. leftJustified does not cut, so pairs
    // that are already 48 long pass through unchanged.
    return pairs.leftJustified(48) + QLatin1Char('|') + chars + QLatin1Char('|');
}

// Expected texts put this between rows and not after the last one, so a single row holds none.
const QChar SEPARATOR(QChar::LineSeparator);

} // namespace

// Qt Test calls each _data slot before the slot of the same name, then runs that slot once per
// row; the column names and types must match those in QFETCH. Several slots share a name with the
// free function they test, so those calls need the leading :: to avoid reaching the slot itself.
class TestLogText : public QObject
{
    Q_OBJECT
private slots:
    void chunkText_data();
    void chunkText();
    void chunkTextEveryByte();
    void hexAsciiRows_data();
    void hexAsciiRows();
    void lineSeparators_data();
    void lineSeparators();
    void timestampText_data();
    void timestampText();
    void timestampTextAnyInput();
    void receivedStampText_data();
    void receivedStampText();
    void localTimeIsWithinADay();
    void rxTxText();
};

void TestLogText::chunkText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("text");
    // The explicit length keeps the NUL as a sixth byte; without it the array would end at
    // "Hello".
    const QByteArray hello("Hello\0", 6);
    QTest::newRow("ascii, NUL as space") << hello << int(VIEWMODE_ASCII) << "Hello ";
    QTest::newRow("upper hex") << hello << int(VIEWMODE_HEX_UPPERCASE) << "48 65 6C 6C 6F 00 ";
    QTest::newRow("lower hex") << hello << int(VIEWMODE_HEX_LOWERCASE) << "48 65 6c 6c 6f 00 ";
    QTest::newRow("hex+ascii") << hello << int(VIEWMODE_HEX_ASCII) << row("48 65 6C 6C 6F 00 ", "Hello.");
    // The byte value becomes the code point with the same number, so 0xE9 is one character and is
    // not read as part of a UTF-8 sequence.
    QTest::newRow("latin-1 byte") << QByteArray("\xE9") << int(VIEWMODE_ASCII) << QString(QChar(0xE9));
    QTest::newRow("terminal as plain text") << hello << int(VIEWMODE_TERMINAL) << "Hello ";
    QTest::newRow("line ends unchanged") << QByteArray("A\r\nB") << int(VIEWMODE_ASCII) << "A\r\nB";
    QTest::newRow("high bytes hex") << QByteArray("\x80\xFF") << int(VIEWMODE_HEX_UPPERCASE) << "80 FF ";
    QTest::newRow("empty") << QByteArray() << int(VIEWMODE_HEX_UPPERCASE) << "";
    // The mode travels as a plain int, so a value that matches no view mode can reach the function
    // and must still yield readable text.
    QTest::newRow("unknown mode shows upper hex") << QByteArray("\xAB") << 7 << "AB ";
}

void TestLogText::chunkText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, mode);
    QFETCH(QString, text);
    QCOMPARE(::chunkText(bytes, mode), text);
}

// Every byte value against an independent formatting, so no table cell is wrong.
void TestLogText::chunkTextEveryByte()
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QString ascii = ::chunkText(all, VIEWMODE_ASCII);
    const QString upper = ::chunkText(all, VIEWMODE_HEX_UPPERCASE);
    const QString lower = ::chunkText(all, VIEWMODE_HEX_LOWERCASE);
    // A failed QCOMPARE leaves the slot, so checking the sizes first keeps ascii.at(b) below
    // within range.
    QCOMPARE(ascii.size(), 256);
    QCOMPARE(upper.size(), 768);
    for (int b = 0; b < 256; ++b) {
        QCOMPARE(ascii.at(b).unicode(), ushort(b == 0 ? ' ' : b));
        const QString hex = QString::asprintf("%02X ", b);
        // Each byte takes three characters, so byte 0x1F (31) is read from position 93 and must be
        // "1F ".
        QCOMPARE(upper.mid(b * 3, 3), hex);
        QCOMPARE(lower.mid(b * 3, 3), hex.toLower());
    }
}

void TestLogText::hexAsciiRows_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("indent");
    QTest::addColumn<QString>("text");
    // Already 48 characters long, so row() adds no padding to it.
    const QString full = "30 31 32 33 34 35 36 37 38 39 41 42 43 44 45 46 ";
    const QByteArray sixteen("0123456789ABCDEF");
    QTest::newRow("Hello and NUL") << QByteArray("Hello\0", 6) << 0 << row("48 65 6C 6C 6F 00 ", "Hello.");
    // 13 is the width of a stamp such as "14:03:27.123:". The indent goes only in front of rows
    // after a separator, so a single row stays unindented.
    QTest::newRow("a byte") << QByteArray("A") << 13 << row("41 ", "A");
    QTest::newRow("16 bytes fill one row") << sixteen << 13 << full + "|0123456789ABCDEF|";
    QTest::newRow("17 bytes, second row under the hex column")
        << sixteen + "|" << 13 << row(full, sixteen) + SEPARATOR + QString(13, ' ') + row("7C ", "|");
    QTest::newRow("32 bytes, no timestamp")
        << sixteen + sixteen << 0 << row(full, sixteen) + SEPARATOR + row(full, sixteen);
    // 40 bytes split into 16, 16 and 8. The CR and LF in the last row show as dots, so received
    // line ends cannot break a row.
    QTest::newRow("40 bytes, every later row indented")
        << sixteen + sixteen + "(1) ok\r\n"
        << 13
        << row(full, sixteen) + SEPARATOR + QString(13, ' ') + row(full, sixteen) + SEPARATOR +
               QString(13, ' ') + row("28 31 29 20 6F 6B 0D 0A ", "(1) ok..");
    // 0x20 to 0x7E appear as themselves, and the values on either side become dots. The length is
    // given because the data ends in a NUL.
    QTest::newRow("printable edges") << QByteArray("\x1F\x20\x7E\x7F\x80\xFF\x0A\x00", 8) << 0
                                     << row("1F 20 7E 7F 80 FF 0A 00 ", ". ~.....");
    // No bytes give no row at all, so the indent must not appear either.
    QTest::newRow("empty") << QByteArray() << 13 << "";
}

void TestLogText::hexAsciiRows()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, indent);
    QFETCH(QString, text);
    QCOMPARE(indentRows(::hexAsciiRows(bytes), indent), text);
    // The view mode must give the same rows as the direct call.
    QCOMPARE(indentRows(::chunkText(bytes, VIEWMODE_HEX_ASCII), indent), text);
}

void TestLogText::lineSeparators_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    const QString sep(QChar(QChar::LineSeparator));
    QTest::newRow("no line end") << "I (12) app: ok"
                                 << "I (12) app: ok";
    QTest::newRow("CR LF is one end") << "a\r\nb\r\n"
                                      << "a" + sep + "b" + sep;
    QTest::newRow("lone CR and LF") << "a\rb\nc"
                                    << "a" + sep + "b" + sep + "c";
    QTest::newRow("LF CR is two ends") << "a\n\rb"
                                       << "a" + sep + sep + "b";
    // The first CR stands alone and the second pairs with the LF, hence two separators rather than
    // three.
    QTest::newRow("CR CR LF") << "\r\r\n" << sep + sep;
    QTest::newRow("ends only") << "\n\n" << sep + sep;
    QTest::newRow("empty") << ""
                           << "";
}

void TestLogText::lineSeparators()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(withLineSeparators(text), shown);
}

void TestLogText::timestampText_data()
{
    QTest::addColumn<qint64>("usec");
    QTest::addColumn<QString>("text");
    // 14:03:27 is 50607 seconds. The LL factor makes the last multiplication 64-bit, as
    // 50607000000 does not fit in 32 bits.
    const qint64 t = ((14 * 60 + 3) * 60 + 27) * 1000000LL;
    // 123.999 ms must show as 123; rounding would give 124, and at the last microsecond of the day
    // it would run into the next one.
    QTest::newRow("milliseconds cut") << t + 123999 << "14:03:27.123:";
    QTest::newRow("exact second") << t << "14:03:27.000:";
    QTest::newRow("midnight") << qint64(0) << "00:00:00.000:";
    QTest::newRow("last microsecond") << 86400LL * 1000000 - 1 << "23:59:59.999:";
    QTest::newRow("next day wraps") << 86400LL * 1000000 + 5000 << "00:00:00.005:";
    QTest::newRow("negative counts back") << qint64(-1000) << "23:59:59.999:";
}

void TestLogText::timestampText()
{
    QFETCH(qint64, usec);
    QFETCH(QString, text);
    QCOMPARE(::timestampText(usec), text);
}

void TestLogText::receivedStampText_data()
{
    QTest::addColumn<qint64>("usec");
    QTest::addColumn<qint64>("previous");
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("text");
    const qint64 t = ((14 * 60 + 3) * 60 + 27) * 1000000LL;
    const int time = int(TimestampFormat::Time);
    const int delta = int(TimestampFormat::Delta);
    const int both = int(TimestampFormat::Both);
    QTest::newRow("time of day alone") << t + 103000 << t << time << "14:03:27.103:";
    QTest::newRow("delta, milliseconds cut") << t + 103999 << t << delta << "+0.103:";
    QTest::newRow("no time since the first line") << t << t << delta << "+0.000:";
    QTest::newRow("minutes as seconds") << t + 754321000 << t << delta << "+754.321:";
    // 2000 minus 86399999000 is negative; adding one day of 86400000000 leaves 3000 microseconds,
    // shown as +0.003.
    QTest::newRow("across midnight") << qint64(2000) << 86400LL * 1000000 - 1000 << delta << "+0.003:";
    // 5000 - (-98000) is 103000 microseconds. The time loses its own colon here, so one colon
    // closes the whole stamp.
    QTest::newRow("both") << t + 5000 << t - 98000 << both << "14:03:27.005 +0.103:";
}

void TestLogText::receivedStampText()
{
    QFETCH(qint64, usec);
    QFETCH(qint64, previous);
    QFETCH(int, format);
    QFETCH(QString, text);
    // The column holds an int, so the format is cast back to its enum here.
    QCOMPARE(::receivedStampText(usec, previous, TimestampFormat(format)), text);
}

void TestLogText::timestampTextAnyInput()
{
    const QRegularExpression format(QStringLiteral("^([01]\\d|2[0-3]):[0-5]\\d:[0-5]\\d\\.\\d{3}:$"));
    // The two limits would expose overflow in the wrap into one day. Exactly minus one day leaves
    // a remainder of zero, where adding a day to every negative input would give hour 24.
    for (const qint64 v : {std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max(),
                           qint64(-86400LL * 1000000), qint64(123456789012345LL)})
        QVERIFY2(format.match(::timestampText(v)).hasMatch(), qPrintable(::timestampText(v)));
}

void TestLogText::localTimeIsWithinADay()
{
    const qint64 now = localTimeOfDayUsec();
    QVERIFY(now >= 0);
    QVERIFY(now < 86400LL * 1000000);
    const QTime qtNow = QTime::currentTime();
    // Same clock as Qt's, apart from the instant between the two reads (and a midnight in between).
    const qint64 diff = qAbs(qint64(qtNow.msecsSinceStartOfDay()) - now / 1000);
    // Both values are in milliseconds. If midnight falls between the reads, 86399999 against 1
    // differs by 86399998, which the second condition accepts.
    QVERIFY2(diff < 2000 || diff > 86400 * 1000 - 2000, qPrintable(QString::number(diff)));
}

void TestLogText::rxTxText()
{
    QCOMPARE(::rxTxText(0, 0), QStringLiteral("R:0 T:0"));
    QCOMPARE(::rxTxText(1024, 16), QStringLiteral("R:1024 T:16"));
    // The largest 64-bit count must print in full; passing through a signed or narrower type would
    // change it.
    QCOMPARE(::rxTxText(std::numeric_limits<quint64>::max(), 1),
             QStringLiteral("R:18446744073709551615 T:1"));
}

// Runs with a QCoreApplication, so these tests need no display, and code that creates widgets
// cannot be tested here.
QTEST_GUILESS_MAIN(TestLogText)
#include "tst_logtext.moc"
