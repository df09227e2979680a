// tests/tst_quicksendrows.cpp — the quick-send rows as data: the six modes, the rows written to and
// read from the CSV file, and the table's control over them, without a window.
#include "transmit/quicksendcontrol.h"
#include "transmit/quicksendrows.h"

#include <QtTest>

using Records = QList<QStringList>;

namespace
{

// Rows as records, so a difference names its row and field.
Records fields(const QVector<QuickSendRow> &rows)
{
    Records records;
    for (const QuickSendRow &row : rows)
        records << QStringList{row.cmd, row.opt, row.dat};
    return records;
}

// Reads the first three fields as cmd, opt and dat. A record must hold at least three, since
// `at()` needs a valid index, and further ones are ignored.
QVector<QuickSendRow> rows(const Records &records)
{
    QVector<QuickSendRow> out;
    for (const QStringList &r : records)
        out << QuickSendRow{r.at(0), r.at(1), r.at(2)};
    return out;
}

// The first `count` rows of an untouched table. Row 0 is {"1", "H", ""}, so the cmd text is the
// row index plus one.
QVector<QuickSendRow> defaults(int count)
{
    QVector<QuickSendRow> out;
    for (int row = 0; row < count; ++row)
        out << defaultQuickSendRow(row);
    return out;
}

// Takes the table by value, so the caller's rows stay as they were and calls can be nested to
// change several rows. `row` must already exist, because nothing is appended here.
QVector<QuickSendRow> with(QVector<QuickSendRow> rows, int row, const QStringList &values)
{
    rows[row] = {values.at(0), values.at(1), values.at(2)};
    return rows;
}

} // namespace

// QTest columns and QFETCH pass values through QVariant, so both types have to be declared as
// metatypes, at global scope.
Q_DECLARE_METATYPE(Records)
Q_DECLARE_METATYPE(QVector<QuickSendRow>)

class TestQuickSendRows : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test pairs slots by name: `modes_data` fills the table, then `modes` runs once for each
    // of its rows. Renaming one of a pair means renaming the other.
    void modes_data();
    void modes();
    void freshTable();
    void toCsv_data();
    void toCsv();
    void fromCsv_data();
    void fromCsv();
    void fromCsvErrors_data();
    void fromCsvErrors();
    void roundTrip();
    void controlGrowsRowsAndSetsTheChosenMode();
};

void TestQuickSendRows::modes_data()
{
    QTest::addColumn<QString>("code");
    // Carried as an int, so the enum needs no metatype declaration of its own.
    QTest::addColumn<int>("form"); // QuickSendForm
    QTest::addColumn<bool>("namesFile");
    QTest::newRow("H") << "H" << int(QuickSendForm::Hex) << false;
    QTest::newRow("A") << "A" << int(QuickSendForm::Ascii) << false;
    QTest::newRow("AS") << "AS" << int(QuickSendForm::AsciiEscaped) << false;
    QTest::newRow("HF") << "HF" << int(QuickSendForm::HexFile) << true;
    QTest::newRow("AF") << "AF" << int(QuickSendForm::AsciiFile) << true;
    QTest::newRow("BF") << "BF" << int(QuickSendForm::BinaryFile) << true;
    // Codes match exactly: neither a lower-case letter nor a trailing space is forgiven.
    QTest::newRow("case matters") << "h" << int(QuickSendForm::Other) << false;
    QTest::newRow("padded") << "H " << int(QuickSendForm::Other) << false;
    QTest::newRow("empty") << "" << int(QuickSendForm::Other) << false;
    QTest::newRow("from a file") << "XX" << int(QuickSendForm::Other) << false;
}

void TestQuickSendRows::modes()
{
    QFETCH(QString, code);
    QFETCH(int, form);
    QFETCH(bool, namesFile);
    QCOMPARE(int(quickSendForm(code)), form);
    const QuickSendMode *mode = findQuickSendMode(code);
    // `Other` stands for a code without an entry, so the lookup must give null exactly when the
    // form is `Other`.
    QCOMPARE(mode != nullptr, form != int(QuickSendForm::Other));
    if (mode) {
        QCOMPARE(QLatin1String(mode->code), code);
        QCOMPARE(mode->namesFile, namesFile);
    }
}

void TestQuickSendRows::freshTable()
{
    const QVector<QuickSendRow> fresh = defaultQuickSendRows();
    QCOMPARE(fresh.size(), 50);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    QCOMPARE(fields({fresh.first(), fresh.last()}), (Records{{"1", "H", ""}, {"50", "H", ""}}));
}

void TestQuickSendRows::toCsv_data()
{
    QTest::addColumn<Records>("rows");
    QTest::addColumn<QString>("text");
    QTest::newRow("fresh rows") << Records{{"1", "H", ""}, {"2", "H", ""}} << "1,H,\n2,H,\n";
    // The data holds a typed backslash and letter, not a real line break, so it needs no quotes.
    // The second record's name is quoted for its comma; the spaces in its data don't call for
    // quotes.
    QTest::newRow("escapes as typed, comma quoted")
        << Records{{"Reset", "AS", "AT+RST\\r\\n"}, {"Read, 10 regs", "H", "01 03 00 00 00 0A C5 CD"}}
        << "Reset,AS,AT+RST\\r\\n\n\"Read, 10 regs\",H,01 03 00 00 00 0A C5 CD\n";
    // A field of one quote becomes four: the opening one, the doubled character and the closing
    // one.
    QTest::newRow("quotes doubled") << Records{{"say \"hi\"", "A", "\""}}
                                    << "\"say \"\"hi\"\"\",A,\"\"\"\"\n";
    QTest::newRow("all empty") << Records{{"", "", ""}} << ",,\n";
    QTest::newRow("any mode text kept") << Records{{"x", "XX", "/tmp/f"}} << "x,XX,/tmp/f\n";
    // The explicit length 3 carries the NUL into the string. The reader rejects NULs, so writing
    // them would give text that can't be loaded again.
    QTest::newRow("NULs left out") << Records{{QString::fromLatin1("a\0b", 3), "H", QString(2, QChar(0))}}
                                   << "ab,H,\n";
    QTest::newRow("no rows") << Records() << "";
}

void TestQuickSendRows::toCsv()
{
    QFETCH(Records, rows);
    QFETCH(QString, text);
    // The fetched `rows` hides the helper of that name, hence the `::`.
    QCOMPARE(quickSendRowsToCsv(::rows(rows)), text);
}

void TestQuickSendRows::fromCsv_data()
{
    QTest::addColumn<QVector<QuickSendRow>>("before");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVector<QuickSendRow>>("after");

    QString fifty, fiftyOne;
    QVector<QuickSendRow> fromFifty = defaults(50), fromFiftyOne = defaults(61);
    // Record i belongs in row i. The longer text has 51 records, so its table ends with 51 + 10 =
    // 61 rows, of which 51 to 60 keep their defaults.
    for (int i = 0; i < 51; ++i) {
        const QString record = QStringLiteral("c%1,A,d%1\n").arg(i);
        fiftyOne += record;
        fromFiftyOne[i] = {QStringLiteral("c%1").arg(i), QStringLiteral("A"), QStringLiteral("d%1").arg(i)};
        if (i < 50) {
            fifty += record;
            fromFifty[i] = fromFiftyOne[i];
        }
    }

    QTest::newRow("empty text") << defaults(50) << "" << defaults(50);
    // In the last record `\\r` is two typed characters and the `\n` after it is the real end of
    // the record.
    QTest::newRow("three records change three rows")
        << defaults(50) << "a,H,01\nb,A,x\nc,AS,\\r\n"
        << with(with(with(defaults(50), 0, {"a", "H", "01"}), 1, {"b", "A", "x"}), 2, {"c", "AS", "\\r"});
    // Records 0 to 2 have fewer than three fields, yet each uses up a row, so the complete one
    // lands in row 3. Its fourth and fifth fields are dropped.
    QTest::newRow("short records leave their rows")
        << with(defaults(50), 1, {"keep", "A", "me"}) << "b,H\n\nc\nd,XX,data,extra,more\n"
        << with(with(defaults(50), 1, {"keep", "A", "me"}), 3, {"d", "XX", "data"});
    // The CRLF outside quotes ends a record, the line feed inside them belongs to the field, and
    // the last record needs no line end.
    QTest::newRow("quoted fields") << defaults(50) << "\"cmd, 1\",A,\"say \"\"hi\"\"\"\r\n\"two\nlines\",H,x"
                                   << with(with(defaults(50), 0, {"cmd, 1", "A", "say \"hi\""}), 1,
                                           {"two\nlines", "H", "x"});
    QTest::newRow("fifty records, no growth") << defaults(50) << fifty << fromFifty;
    QTest::newRow("fifty-one records, ten spare rows") << defaults(50) << fiftyOne << fromFiftyOne;
    // Two records don't fit in one row, so the table grows to 2 + 10 = 12. Row 1 gets its default
    // because its record is too short.
    QTest::newRow("short record past the end gets a default row") << defaults(1) << "a,H,1\nshort\n"
                                                                  << with(defaults(12), 0, {"a", "H", "1"});
    QTest::newRow("empty lines count as records") << defaults(1) << "\n\n" << defaults(12);
    QTest::newRow("a grown table is kept")
        << with(defaults(61), 60, {"last", "BF", "/f"}) << "a,H,1\n"
        << with(with(defaults(61), 60, {"last", "BF", "/f"}), 0, {"a", "H", "1"});
}

void TestQuickSendRows::fromCsv()
{
    QFETCH(QVector<QuickSendRow>, before);
    QFETCH(QString, text);
    QFETCH(QVector<QuickSendRow>, after);
    QCOMPARE(fields(quickSendRowsFromCsv(text, before)), fields(after));
}

void TestQuickSendRows::fromCsvErrors_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");
    // The open quote takes in the line end and the whole second record, so the error only shows at
    // the end of the text.
    QTest::newRow("unterminated quote") << "1,H,\"open\n2,H,x\n"
                                        << "unexpected end of data";
    QTest::newRow("NUL") << QString::fromLatin1("1,H,a\0b\n", 8) << "line contains NUL";
}

void TestQuickSendRows::fromCsvErrors()
{
    QFETCH(QString, text);
    QFETCH(QString, error);
    // QFAIL returns from the test, so it is reached only when nothing was thrown.
    try {
        quickSendRowsFromCsv(text, defaults(50));
        QFAIL("expected a CsvError");
    } catch (const CsvError &e) {
        QCOMPARE(e.message(), error);
    }
}

// Rows written and read back into a table of as many rows are the rows, whatever their texts hold.
void TestQuickSendRows::roundTrip()
{
    // The first record is all empty while the default row is not, which shows that empty fields
    // overwrite too.
    const Records awkward{{"", "", ""},
                          {"a,b", "H", "\"quoted\""},
                          {"line\r\nend", "AS", "AT\\r\\n"},
                          {"lone\rCR", "XX", ","},
                          {" spaced ", "BF", "C:\\path with, comma\\f.bin"},
                          {QString::fromUtf8("\u65e5\u672c"), "A", QString::fromUtf8("\U0001F600")}};
    const QVector<QuickSendRow> written = rows(awkward);
    // The table read into has as many rows as there are records; a smaller one would gain ten
    // spare rows and the comparison would fail.
    QCOMPARE(fields(quickSendRowsFromCsv(quickSendRowsToCsv(written), defaults(written.size()))), awkward);
}

// The rows only grow, and only the earlier rows that changed are told; the menu's entry sets the mode
// of the row it was opened for and keeps its data.
void TestQuickSendRows::controlGrowsRowsAndSetsTheChosenMode()
{
    QuickSendControl control;
    const QVector<QuickSendRow> *rows = &control.rows(); // the table's cells hold on to it
    QCOMPARE(control.setRows(defaults(3)), QVector<int>());
    // Rows 1 and 4 both differ from their defaults, but only row 1 was among the three earlier
    // rows, so only it is reported.
    QCOMPARE(control.setRows(with(with(defaults(5), 1, {"a", "H", "01"}), 4, {"b", "A", "x"})),
             QVector<int>{1});
    // Growing must not move the vector object itself, or the pointer held by the cells would
    // dangle.
    QCOMPARE(&control.rows(), rows);
    QCOMPARE(control.rows().size(), 5);
    control.chooseModeFor(1);
    // An edit to another row between opening the menu and choosing must not change which row gets
    // the mode.
    control.setData(3, QStringLiteral("elsewhere"));
    QCOMPARE(control.setChosenMode(QStringLiteral("BF")), 1);
    QCOMPARE(fields({control.row(1)}), (Records{{"a", "BF", "01"}}));
}

// Runs on a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestQuickSendRows)
#include "tst_quicksendrows.moc"
