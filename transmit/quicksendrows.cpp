// transmit/quicksendrows.cpp — the quick-send table as data: its rows, its six modes, and its CSV file.
#include "transmit/quicksendrows.h"

// Ties each mode code to its form and wording, and converts rows to CSV text and back. Unknown
// codes are kept in the row: the lookup gives null, and quickSendForm turns that into Other.
// Reading lays the file's records over existing rows by position, and the result never has fewer
// rows than it was given.
const QuickSendMode QUICK_SEND_MODES[6] = {
    {QuickSendForm::Hex, "H", "HEX", "Send Hex (e.g. 31 32 FF)", false},
    {QuickSendForm::Ascii, "A", "ASCII", "Send Asc (e.g. abc123)", false},
    {QuickSendForm::AsciiEscaped, "AS", "ASCII Special chars(\\n \\r \\t...)",
     "Send Asc (e.g. abc123) converting escape chars", false},
    {QuickSendForm::HexFile, "HF", "HEX text File", "Send text file in HEX form(e.g. \"31 32 FF\")", true},
    {QuickSendForm::AsciiFile, "AF", "ASCII text file", "Send text file in ASCII form(e.g. \"abc123\")",
     true},
    {QuickSendForm::BinaryFile, "BF", "Bin/HEX file", "Send a Bin/HEX file", true},
};

// The match is exact, so "h" is not found. The result points into the constant table and is not to
// be deleted.
const QuickSendMode *findQuickSendMode(const QString &code)
{
    for (const QuickSendMode &mode : QUICK_SEND_MODES)
        if (code == QLatin1String(mode.code))
            return &mode;
    return nullptr;
}

QuickSendForm quickSendForm(const QString &code)
{
    const QuickSendMode *mode = findQuickSendMode(code);
    return mode ? mode->form : QuickSendForm::Other;
}

// Rows count from 0 but names from 1, so row 0 is named "1".
QuickSendRow defaultQuickSendRow(int row)
{
    return {QString::number(row + 1), QStringLiteral("H"), QString()};
}

QVector<QuickSendRow> defaultQuickSendRows()
{
    QVector<QuickSendRow> rows;
    for (int row = 0; row < 50; ++row)
        rows.append(defaultQuickSendRow(row));
    return rows;
}

QString quickSendRowsToCsv(const QVector<QuickSendRow> &rows)
{
    QList<QStringList> records;
    records.reserve(rows.size());
    for (const QuickSendRow &row : rows) {
        QStringList record{row.cmd, row.opt, row.dat};
        // NUL characters are dropped from a copy of the fields; the rows themselves are unchanged.
        for (QString &field : record)
            field.remove(QChar(0));
        records.append(record);
    }
    return csvWrite(records);
}

// The rows are taken by value, so the caller's own stay intact if parsing throws. With 50 rows and
// 60 records the result has 70: 60 from the file, then defaults named "61" to "70". With 3 records
// just rows 0 to 2 can change.
QVector<QuickSendRow> quickSendRowsFromCsv(const QString &text, QVector<QuickSendRow> rows)
{
    const QList<QStringList> records = csvRead(text);
    if (records.size() > rows.size()) {
        // Room to add a few commands after the file's own.
        const int count = records.size() + 10;
        rows.reserve(count);
        for (int row = rows.size(); row < count; ++row)
            rows.append(defaultQuickSendRow(row));
    }
    for (int row = 0; row < records.size(); ++row) {
        const QStringList &record = records.at(row);
        // A record with fewer than three fields leaves its row as it was but still uses up the
        // position, so later records do not shift. Fields after the third are ignored.
        if (record.size() >= 3)
            rows[row] = {record.at(0), record.at(1), record.at(2)};
    }
    return rows;
}
