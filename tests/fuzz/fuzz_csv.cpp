// The quick-send table file: any text read, and the writer and the reader agreeing both ways.
#include "transmit/csv.h"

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    readWriteRead(QString::fromUtf8(reinterpret_cast<const char *>(data), int(size)));
    FuzzedDataProvider input(data, size);
    writeRead(input);
    return 0;
}
