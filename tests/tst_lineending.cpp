// tests/tst_lineending.cpp — what each line ending makes of a text send, and its words in the file.
#include "transmit/lineending.h"

#include <QtTest>

// Lets a LineEnding travel through the test tables, which keep their values in QVariant. Two
// tables drive the checks: one pairs a text and an ending with the exact text to be sent, the
// other pairs a stored name with the ending it reads as. Names that are accepted are also turned
// back into text.
Q_DECLARE_METATYPE(LineEnding)

class TestLineEnding : public QObject
{
    Q_OBJECT
private slots:
    void withLineEnding_data();
    void withLineEnding();
    void names_data();
    void names();
};

void TestLineEnding::withLineEnding_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<LineEnding>("ending");
    QTest::addColumn<QString>("sent");
    QTest::newRow("AT, CRLF") << "AT" << LineEnding::CRLF << "AT\r\n";
    QTest::newRow("AT, CR") << "AT" << LineEnding::CR << "AT\r";
    QTest::newRow("AT, LF") << "AT" << LineEnding::LF << "AT\n";
    QTest::newRow("none leaves breaks alone") << "a\nb\r\nc" << LineEnding::None << "a\nb\r\nc";
    QTest::newRow("each break becomes the ending")
        << "a\nb\r\nc\rd" << LineEnding::CRLF << "a\r\nb\r\nc\r\nd\r\n";
    QTest::newRow("CRLF is one break") << "a\r\nb" << LineEnding::LF << "a\nb\n";
    // Only CR followed by LF is a pair. Here each of the two becomes a CR, and the ending adds a
    // third after the b.
    QTest::newRow("LF CR is two breaks") << "a\n\rb" << LineEnding::CR << "a\r\rb\r";
    QTest::newRow("closing break kept, then the ending") << "AT\n" << LineEnding::CRLF << "AT\r\n\r\n";
    QTest::newRow("only a break") << "\n" << LineEnding::CR << "\r\r";
    QTest::newRow("empty sends nothing") << "" << LineEnding::CRLF << "";
    // The first two characters are a backslash and the letter r, not a carriage return, and U+2028
    // does not count as a break.
    QTest::newRow("other characters untouched")
        << "\\r\t\u00e9\u2028" << LineEnding::LF << "\\r\t\u00e9\u2028\n";
}

void TestLineEnding::withLineEnding()
{
    QFETCH(QString, text);
    QFETCH(LineEnding, ending);
    QFETCH(QString, sent);
    // The leading colons reach the free function, which the test slot of the same name would
    // otherwise hide.
    QCOMPARE(::withLineEnding(text, ending), sent);
}

void TestLineEnding::names_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("ending"); // -1: names none
    QTest::newRow("none") << "none" << int(LineEnding::None);
    QTest::newRow("CR") << "CR" << int(LineEnding::CR);
    QTest::newRow("LF") << "LF" << int(LineEnding::LF);
    QTest::newRow("CRLF") << "CRLF" << int(LineEnding::CRLF);
    QTest::newRow("case matters") << "crlf" << -1;
    QTest::newRow("no blanks") << " LF" << -1;
    QTest::newRow("menu label is not a name") << "None" << -1;
    QTest::newRow("empty") << "" << -1;
}

void TestLineEnding::names()
{
    QFETCH(QString, name);
    QFETCH(int, ending);
    const std::optional<LineEnding> read = lineEndingFromName(name);
    // -1 stands for an empty optional, so refused and accepted names share one comparison.
    QCOMPARE(read ? int(*read) : -1, ending);
    if (read)
        QCOMPARE(lineEndingName(*read), name);
}

QTEST_GUILESS_MAIN(TestLineEnding)
#include "tst_lineending.moc"
