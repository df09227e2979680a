// tests/tst_csv.cpp — the quick-send file's CSV dialect, read and written.
#include "transmit/csv.h"

#include <QtTest>

#include <QRandomGenerator>

using Records = QList<QStringList>;
// Registers the type with the meta-type system, which addColumn<Records>() and QFETCH go through
// when a data table holds whole record lists.
Q_DECLARE_METATYPE(Records)

class TestCsv : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test pairs slots by name: read() runs once for each row that read_data() adds, so
    // renaming one of a pair means renaming the other too.
    void read_data();
    void read();
    void readErrors_data();
    void readErrors();
    void write_data();
    void write();
    void roundTripAwkward_data();
    void roundTripAwkward();
    void roundTripRandomRecords();
    void rereadRandomTexts();
    void largeInputs();
};

// A record without fields, {}, and a record with one empty field, {""}, are different results
// here: an empty line gives the first, a quoted empty field the second.
void TestCsv::read_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Records>("records");
    QTest::newRow("empty text") << "" << Records();
    // LF, CR LF and lone CR each end one line, so these four characters make three empty records,
    // not four.
    QTest::newRow("only empty lines") << "\n\r\n\r" << Records{{}, {}, {}};
    QTest::newRow("two fields") << "a,b\n" << Records{{"a", "b"}};
    QTest::newRow("seven fields") << "1,2,3,4,5,6,7" << Records{{"1", "2", "3", "4", "5", "6", "7"}};
    QTest::newRow("no final line end") << "a\nb" << Records{{"a"}, {"b"}};
    QTest::newRow("CR LF") << "a,b\r\nc\r\n" << Records{{"a", "b"}, {"c"}};
    QTest::newRow("lone CR") << "a\rb\r" << Records{{"a"}, {"b"}};
    // The first CR ends "a". The second pairs with the LF as a single line end, which closes one
    // empty record before "b".
    QTest::newRow("CR then CR LF is an empty line") << "a\r\r\nb" << Records{{"a"}, {}, {"b"}};
    QTest::newRow("empty line between") << "a\n\nb\n" << Records{{"a"}, {}, {"b"}};
    // Two commas separate three fields, all of them empty.
    QTest::newRow("empty fields") << ",,\n" << Records{{"", "", ""}};
    QTest::newRow("trailing comma at end of text") << "a," << Records{{"a", ""}};
    QTest::newRow("quoted comma and quotes")
        << "\"Read, 10 regs\",\"say \"\"hi\"\"\"" << Records{{"Read, 10 regs", "say \"hi\""}};
    QTest::newRow("quoted line ends kept") << "\"a\r\nb\rc\nd\",e\n" << Records{{"a\r\nb\rc\nd", "e"}};
    QTest::newRow("quoted empty field alone") << "\"\"\n" << Records{{""}};
    // A quote opens a quoted field only at the field's start; after other text it is an ordinary
    // character.
    QTest::newRow("mid-field quote literal") << "a\"b,c" << Records{{"a\"b", "c"}};
    // Text after the closing quote is joined to the field instead of being an error: "ab" followed
    // by c reads as abc.
    QTest::newRow("text after closing quote") << "\"ab\"c,d" << Records{{"abc", "d"}};
    QTest::newRow("spaces kept") << " a , b " << Records{{" a ", " b "}};
    // The doubled backslashes put a literal backslash, r, backslash, n into the text, and the
    // reader leaves them alone. Only the last \n is a real line end.
    QTest::newRow("escapes stored as typed") << "Reset,AS,AT+RST\\r\\n\n"
                                             << Records{{"Reset", "AS", "AT+RST\\r\\n"}};
    // The second field lies outside the basic plane, so it takes two UTF-16 units that must stay
    // together.
    QTest::newRow("non-latin text") << QString::fromUtf8("\u65e5\u672c,\U0001F600")
                                    << Records{{QString::fromUtf8("\u65e5\u672c"),
                                                QString::fromUtf8("\U0001F600")}};
}

void TestCsv::read()
{
    QFETCH(QString, text);
    QFETCH(Records, records);
    QCOMPARE(csvRead(text), records);
}

void TestCsv::readErrors_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");
    // The line end falls inside the open quote, so it belongs to the field, and the text runs out
    // before a closing quote.
    QTest::newRow("unterminated quote") << "a,\"bc\nd"
                                        << "unexpected end of data";
    QTest::newRow("only a quote") << "\""
                                  << "unexpected end of data";
    // The explicit length keeps the NUL in the string; without it the conversion would stop at the
    // NUL and the row would test just "a".
    QTest::newRow("NUL bare") << QString::fromLatin1("a\0b", 3) << "line contains NUL";
    QTest::newRow("NUL quoted") << QString::fromLatin1("\"a\0\"", 4) << "line contains NUL";
    // The complete first record does not save the call: the error is thrown and no partial result
    // is returned.
    QTest::newRow("NUL on a later line") << QString::fromLatin1("ok\n\0", 4) << "line contains NUL";
}

void TestCsv::readErrors()
{
    QFETCH(QString, text);
    QFETCH(QString, error);
    try {
        csvRead(text);
        // Reached when csvRead() returns normally, so a text that is wrongly accepted fails the
        // row.
        QFAIL("expected a CsvError");
    } catch (const CsvError &e) {
        QCOMPARE(e.message(), error);
    }
}

void TestCsv::write_data()
{
    QTest::addColumn<Records>("records");
    QTest::addColumn<QString>("text");
    QTest::newRow("fresh table rows") << Records{{"1", "H", ""}, {"50", "H", ""}} << "1,H,\n50,H,\n";
    // The comma forces quotes around its field, while backslashes and the space in "01 03" do not.
    QTest::newRow("comma and escapes")
        << Records{{"Reset", "AS", "AT+RST\\r\\n"}, {"Read, 10 regs", "H", "01 03"}}
        << "Reset,AS,AT+RST\\r\\n\n\"Read, 10 regs\",H,01 03\n";
    QTest::newRow("quotes doubled") << Records{{"a\"b"}} << "\"a\"\"b\"\n";
    QTest::newRow("CR and LF quoted") << Records{{"a\rb", "c\nd"}} << "\"a\rb\",\"c\nd\"\n";
    // This row and the next keep {} and {""} apart in the file: a bare line end for the record
    // without fields, a pair of quotes for the single empty field. With two empty fields the comma
    // already tells them apart, so no quotes are needed.
    QTest::newRow("empty record") << Records{{}} << "\n";
    QTest::newRow("single empty field quoted") << Records{{""}} << "\"\"\n";
    QTest::newRow("two empty fields bare") << Records{{"", ""}} << ",\n";
    QTest::newRow("nothing") << Records() << "";
}

void TestCsv::write()
{
    QFETCH(Records, records);
    QFETCH(QString, text);
    QCOMPARE(csvWrite(records), text);
}

void TestCsv::roundTripAwkward_data()
{
    QTest::addColumn<Records>("records");
    QTest::newRow("mixed") << Records{{"a", "", "b"}, {}, {""}, {"", ""}, {"\"", ",", "\r\n"}, {"\"\"\""}};
    QTest::newRow("leading and trailing quotes") << Records{{"\"a", "a\"", "\"a\""}};
    // The last field shows why a CR must be quoted: a bare x, CR and the record's LF would read
    // back as "x" followed by one CR LF line end.
    QTest::newRow("lone CR fields") << Records{{"\r"}, {"\n"}, {"x\r"}};
    // Each trailing empty record needs a line of its own, or the count would shrink on reading.
    QTest::newRow("empty records at the end") << Records{{"a"}, {}, {}};
    QTest::newRow("empty records only") << Records{{}, {}};
    QTest::newRow("backslashes") << Records{{"\\", "\\\"", "C:\\new"}};
}

void TestCsv::roundTripAwkward()
{
    QFETCH(Records, records);
    QCOMPARE(csvRead(csvWrite(records)), records);
}

namespace
{

// Separator, quote, both line end characters, space and backslash sit beside two plain letters, so
// even short random texts often hit the quoting rules.
const QString AWKWARD = QStringLiteral("a ,\"\r\n\\x");

QString randomText(QRandomGenerator &rng, int maxLength)
{
    QString s;
    // bounded() excludes its upper limit, so the + 1 makes maxLength itself possible; 0 gives an
    // empty string.
    const int n = rng.bounded(maxLength + 1);
    for (int i = 0; i < n; ++i)
        s += AWKWARD.at(rng.bounded(AWKWARD.size()));
    return s;
}

} // namespace

void TestCsv::roundTripRandomRecords()
{
    // The fixed seed gives the same records on each run, so a failing round can be repeated.
    QRandomGenerator rng(20240611);
    for (int round = 0; round < 2000; ++round) {
        Records records;
        // 0 to 4 rows; with none, the empty list itself has to survive the round trip.
        const int rows = rng.bounded(5);
        for (int r = 0; r < rows; ++r) {
            QStringList row;
            const int fields = rng.bounded(5); // 0: the empty record
            for (int f = 0; f < fields; ++f)
                row << randomText(rng, 6);
            records << row;
        }
        const QString text = csvWrite(records);
        // Percent-encoding makes line ends and quotes visible in the failure message, a CR showing
        // as %0D.
        QVERIFY2(csvRead(text) == records, qPrintable(text.toUtf8().toPercentEncoding()));
    }
}

// Whatever a text reads as, writing and reading that again gives the same records.
void TestCsv::rereadRandomTexts()
{
    QRandomGenerator rng(7);
    int parsed = 0;
    for (int round = 0; round < 5000; ++round) {
        const QString text = randomText(rng, 12);
        Records first;
        try {
            first = csvRead(text);
        } catch (const CsvError &) {
            continue; // an unterminated quote
        }
        ++parsed;
        // Records are compared, not texts, because writing normalises: "a\r" reads as {"a"} and is
        // written back as "a\n".
        QVERIFY2(csvRead(csvWrite(first)) == first, qPrintable(text.toUtf8().toPercentEncoding()));
    }
    // Guards against a hollow pass: if nearly all texts were rejected, the loop would have
    // compared almost nothing.
    QVERIFY(parsed > 1000);
}

// Covers size in two directions: 10000 records whose last field needs quoting for its comma,
// quotes and line end, and then a single huge field.
void TestCsv::largeInputs()
{
    Records many;
    for (int i = 0; i < 10000; ++i)
        many << QStringList{QString::number(i + 1), QStringLiteral("H"), QStringLiteral("01, \"02\"\n03")};
    QCOMPARE(csvRead(csvWrite(many)), many);

    // One field of a few megabytes, with quotes inside so it is quoted and its quotes doubled.
    QString big(4 * 1024 * 1024, QLatin1Char('x'));
    // Starts at 0, so the field also begins with a quote. 4194304 characters in steps of 4096 give
    // 1024 quotes.
    for (int i = 0; i < big.size(); i += 4096)
        big[i] = QLatin1Char('"');
    const Records one{{big}};
    const QString text = csvWrite(one);
    // Each inner quote adds one character, and the 3 are the two enclosing quotes and the final
    // line end: 4194304 + 1024 + 3 = 4195331.
    QCOMPARE(text.size(), big.size() + big.size() / 4096 + 3);
    QCOMPARE(csvRead(text), one);
}

// Runs on a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestCsv)
#include "tst_csv.moc"
