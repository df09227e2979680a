// The quick-send table file: any text read, as records and as rows, and the writer and the reader
// agreeing both ways.
#include "transmit/csv.h"
#include "transmit/quicksendrows.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>

namespace
{

// What was read, written and read again is what was read.
void readWriteRead(const QString &text)
{
    QList<QStringList> records;
    try {
        records = csvRead(text);
    } catch (const CsvError &) {
        return;
    }
    if (csvRead(csvWrite(records)) != records)
        abort();
}

// Records made from the input, with any characters but NUL (which the reader refuses), read back
// exactly from what the writer gives.
void writeRead(FuzzedDataProvider &input)
{
    QList<QStringList> records;
    const int recordCount = input.ConsumeIntegralInRange(0, 8);
    for (int r = 0; r < recordCount; ++r) {
        QStringList fields;
        const int fieldCount = input.ConsumeIntegralInRange(0, 5);
        for (int f = 0; f < fieldCount; ++f) {
            QString field = QString::fromUtf8(QByteArray::fromStdString(input.ConsumeRandomLengthString(64)));
            field.remove(QChar(0));
            fields << field;
        }
        records << fields;
    }
    if (csvRead(csvWrite(records)) != records)
        abort();
}

// The quick-send table read from any text keeps its rows, grows only by the records plus ten spare
// rows, and writes out to a text that reads back as the same rows.
void rowsReadWriteRead(const QString &text)
{
    const QVector<QuickSendRow> fresh = defaultQuickSendRows();
    QVector<QuickSendRow> rows;
    int records = 0;
    try {
        records = csvRead(text).size();
        rows = quickSendRowsFromCsv(text, fresh);
    } catch (const CsvError &) {
        return;
    }
    if (rows.size() != (records > fresh.size() ? records + 10 : fresh.size()))
        abort();
    if (quickSendRowsFromCsv(quickSendRowsToCsv(rows), QVector<QuickSendRow>(rows.size())) != rows)
        abort();
}

// Rows with any characters, NUL included, read back as written less their NULs.
void rowsWriteRead(FuzzedDataProvider &input)
{
    QVector<QuickSendRow> rows(input.ConsumeIntegralInRange(0, 8));
    for (QuickSendRow &row : rows)
        for (QString *field : {&row.cmd, &row.opt, &row.dat})
            *field = QString::fromUtf8(QByteArray::fromStdString(input.ConsumeRandomLengthString(64)));
    const QVector<QuickSendRow> read =
        quickSendRowsFromCsv(quickSendRowsToCsv(rows), QVector<QuickSendRow>(rows.size()));
    for (QuickSendRow &row : rows)
        for (QString *field : {&row.cmd, &row.opt, &row.dat})
            field->remove(QChar(0));
    if (read != rows)
        abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    readWriteRead(text);
    rowsReadWriteRead(text);
    FuzzedDataProvider input(data, size);
    writeRead(input);
    FuzzedDataProvider rowsInput(data, size);
    rowsWriteRead(rowsInput);
    return 0;
}
