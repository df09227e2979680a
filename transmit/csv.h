// transmit/csv.h — the common spreadsheet dialect: comma, double quote, doubled quotes inside quotes.
#pragma once

#include "persist/failure.h"

#include <QList>
#include <QString>
#include <QStringList>

class CsvError : public Failure
{
public:
    using Failure::Failure;
    const char *typeName() const override { return "CsvError"; }
};

// Records of a whole text. LF, CR LF and a lone CR end a record; an empty line is a record without
// fields; quoted fields may hold commas, doubled quotes and line ends. Throws CsvError on an
// unterminated quote or a NUL character.
QList<QStringList> csvRead(const QString &text);
// Minimal quoting: a field is quoted when it holds a comma, a double quote, CR or LF. A record of one
// empty field is written as "" so it does not read back as an empty line. Each record ends in "\n".
QString csvWrite(const QList<QStringList> &records);
