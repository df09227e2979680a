// tests/tst_payload.cpp — text to the bytes that go to the port.
#include "transmit/payload.h"

#include <QtTest>

// Runs typed text through the converters that make port bytes and compares the result, or the
// error, with tables of rows. QtTest calls a `_data` slot first, then the slot of the same name
// once for each of its rows, where QFETCH reads the values by column name. In the tables that can
// fail, a row expects either bytes or the message of a SendError. Two tests chain converters: the
// hex echo is parsed back into bytes, and unescaped text goes on through the Latin-1 step.
class TestPayload : public QObject
{
    Q_OBJECT
private slots:
    void isHex_data();
    void isHex();
    void hexToBytes_data();
    void hexToBytes();
    void hexEcho();
    void latin1Bytes_data();
    void latin1Bytes();
    void escapes_data();
    void escapes();
};

void TestPayload::isHex_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("hex");
    QTest::newRow("empty") << "" << false;
    QTest::newRow("all digits and letters") << "0123456789abcdefABCDEF" << true;
    QTest::newRow("g") << "1g" << false;
    QTest::newRow("space") << "1 " << false;
    // U+0661 is a decimal digit to Unicode, so a check built on QChar::isDigit() would accept it;
    // this row holds is_hex() to the ASCII digits.
    QTest::newRow("arabic-indic one") << QString(QChar(0x0661)) << false;
    QTest::newRow("fullwidth A") << QString(QChar(0xFF21)) << false;
}

void TestPayload::isHex()
{
    QFETCH(QString, text);
    QFETCH(bool, hex);
    QCOMPARE(is_hex(text), hex);
}

void TestPayload::hexToBytes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("error");
    QTest::newRow("empty") << "" << QByteArray() << QString();
    // Spaces go before the digits are paired from the left: "1 23 4" becomes "1234", hence 12 34
    // and not 01 23 04.
    QTest::newRow("pairs after removal") << "1 23 4" << QByteArray("\x12\x34") << QString();
    QTest::newRow("spaces never separate") << "1 2 3" << QByteArray("\x12\x03") << QString();
    // A digit left without a partner is a byte of its own with a zero high half: "ABC" gives AB,
    // then 0C.
    QTest::newRow("odd tail") << "ABC" << QByteArray("\xAB\x0C") << QString();
    // The length is given because the last byte is zero; without it the array would end before
    // that byte and hold two.
    QTest::newRow("mixed case") << "aB fF 00" << QByteArray("\xAB\xFF\x00", 3) << QString();
    QTest::newRow("line ends dropped") << "31\r\n32\r33\n" << QByteArray("123") << QString();
    QTest::newRow("only spaces and line ends") << " \r\n \n" << QByteArray() << QString();
    QTest::newRow("prefix fails") << "0x12" << QByteArray() << "'0x' is not hexadecimal.";
    QTest::newRow("tab is no separator") << "12\t34" << QByteArray() << "'\t3' is not hexadecimal.";
    // QString::toInt() with base 16 takes a leading sign, so a parser resting on it alone would
    // read this pair as 1.
    QTest::newRow("plus sign") << "+1" << QByteArray() << "'+1' is not hexadecimal.";
    QTest::newRow("minus sign") << "-1" << QByteArray() << "'-1' is not hexadecimal.";
    QTest::newRow("comma") << "12,34" << QByteArray() << "',3' is not hexadecimal.";
    QTest::newRow("odd bad tail") << "123g" << QByteArray() << "'3g' is not hexadecimal.";
    QTest::newRow("single bad tail") << "12z" << QByteArray() << "'z' is not hexadecimal.";
    // Five good pairs come before the bad one, but the exception leaves the function without a
    // return value, so no part of the text can reach the port.
    QTest::newRow("failure after valid pairs sends nothing")
        << "0102030405zz" << QByteArray() << "'zz' is not hexadecimal.";
    QTest::newRow("group named without the removed space")
        << "1 x" << QByteArray() << "'1x' is not hexadecimal.";
    QTest::newRow("arabic-indic digits") << QString::fromUtf8("\u0661\u0662") << QByteArray()
                                         << QString::fromUtf8("'\u0661\u0662' is not hexadecimal.");
    QTest::newRow("fullwidth digits") << QString::fromUtf8("\uFF11\uFF12") << QByteArray()
                                      << QString::fromUtf8("'\uFF11\uFF12' is not hexadecimal.");
    // An emoji is one character: the group holds it whole, never half a surrogate pair.
    QTest::newRow("emoji is one character") << QString::fromUtf8("1\U0001F600") << QByteArray()
                                            << QString::fromUtf8("'1\U0001F600' is not hexadecimal.");
    // A message filled in by repeated arg() calls could mistake the typed %1 for a place marker;
    // it has to come out as typed.
    QTest::newRow("percent in group") << "%1" << QByteArray() << "'%1' is not hexadecimal.";
}

void TestPayload::hexToBytes()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);
    try {
        const QByteArray got = string_to_hex(text);
        // Returning normally is itself a failure for a row that names an error. The reverse case,
        // an unexpected SendError, fails in the handler, where its message meets an empty string.
        QVERIFY2(error.isEmpty(), "expected a failure");
        QCOMPARE(got, bytes);
    } catch (const SendError &e) {
        QCOMPARE(e.message(), error);
    }
}

void TestPayload::hexEcho()
{
    // The leading :: is needed because the slot has the same name as the function under test and
    // would hide it.
    QCOMPARE(::hexEcho(QByteArray("12\xFF")), QStringLiteral("31 32 FF "));
    QCOMPARE(::hexEcho(QByteArray()), QString());
    QByteArray all;
    // The counter is an int because a char can't reach 256 and the loop would never end.
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    QCOMPARE(string_to_hex(::hexEcho(all)), all);
}

void TestPayload::latin1Bytes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("error");
    // One byte E9 for the accented letter shows Latin-1 at work; UTF-8 would give the two bytes C3
    // A9.
    QTest::newRow("héllo") << QString::fromUtf8("h\u00e9llo") << QByteArray("\x68\xE9\x6C\x6C\x6F")
                           << QString();
    QTest::newRow("controls and NUL")
        << QString::fromLatin1("\0\r\n\xFF", 4) << QByteArray("\0\r\n\xFF", 4) << QString();
    QTest::newRow("euro") << QString::fromUtf8("ab\u20ac") << QByteArray()
                          << QString::fromUtf8("'\u20ac' (U+20AC) does not fit in a byte (0..255)");
    // 0x100 is 256, the first value past a byte; the row with \xFF above covers 255, the last that
    // fits.
    QTest::newRow("first of 0x100") << QString(QChar(0x100)) << QByteArray()
                                    << QString::fromUtf8("'\u0100' (U+0100) does not fit in a byte (0..255)");
    // The text holds the pair D83D DE00; the message must join it: 0x10000 + 0x3D * 0x400 + 0x200
    // = 0x1F600.
    QTest::newRow("emoji named whole")
        << QString::fromUtf8("x\U0001F600") << QByteArray()
        << QString::fromUtf8("'\U0001F600' (U+1F600) does not fit in a byte (0..255)");
    QTest::newRow("lone surrogate") << QString(QChar(0xD800)) << QByteArray()
                                    << QString::fromUtf8("'\uFFFD' (U+D800) does not fit in a byte (0..255)");
}

void TestPayload::latin1Bytes()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);
    try {
        const QByteArray got = ::latin1Bytes(text);
        QVERIFY2(error.isEmpty(), "expected a failure");
        QCOMPARE(got, bytes);
    } catch (const SendError &e) {
        QCOMPARE(e.message(), error);
    }
}

// Rows are written with '/' standing for a backslash, so the runs stay readable.
void TestPayload::escapes_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("AT/r/n") << "AT/r/n" << QByteArray("\x41\x54\x0D\x0A");
    // The backslash nearest the letter forms the escape, so two of them before "new" give one
    // backslash and a line feed, not a backslash and the letter n.
    QTest::newRow("C://new") << "C://new" << QByteArray("\x43\x3A\x5C\x0A\x65\x77");
    QTest::newRow("/x41 unchanged") << "/x41" << QByteArray("\x5C\x78\x34\x31");
    QTest::newRow("/n") << "/n" << QByteArray("\n");
    QTest::newRow("//n") << "//n" << QByteArray("\\\n");
    // Of three backslashes the last goes with the n, and the two left over make one. With four,
    // three are left over: a pair makes one and the odd one stays, two in all.
    QTest::newRow("///n") << "///n" << QByteArray("\\\n");
    QTest::newRow("////n") << "////n" << QByteArray("\\\\\n");
    QTest::newRow("// alone") << "a//b" << QByteArray("a\\b");
    QTest::newRow("/// alone") << "///" << QByteArray("\\\\");
    QTest::newRow("tab and quotes") << "/t/'/\"" << QByteArray("\t'\"");
    QTest::newRow("trailing backslash") << "ab/" << QByteArray("ab\\");
    QTest::newRow("replacement does not chain") << "//r/n" << QByteArray("\\\r\n");
}

void TestPayload::escapes()
{
    QFETCH(QString, typed);
    QFETCH(QByteArray, bytes);
    QCOMPARE(::latin1Bytes(convertEscapes(typed.replace(QLatin1Char('/'), QLatin1Char('\\')))), bytes);
}

QTEST_GUILESS_MAIN(TestPayload)
#include "tst_payload.moc"
