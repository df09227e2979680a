// transmit/csv.cpp — the common spreadsheet dialect: comma, double quote, doubled quotes inside quotes.
#include "transmit/csv.h"

namespace
{

const QChar COMMA = QLatin1Char(',');
const QChar QUOTE = QLatin1Char('"');
const QChar CR = QLatin1Char('\r');
const QChar LF = QLatin1Char('\n');

bool isLineEnd(QChar c)
{
    return c == CR || c == LF;
}

// Reads a whole text in one pass. Runs of ordinary characters are copied as spans, never a character
// at a time, so one huge field costs no more than the text itself.
class Reader
{
public:
    explicit Reader(const QString &text) : _p(text.constData()), _end(_p + text.size()) {}

    QList<QStringList> records()
    {
        while (_p < _end) {
            if (isLineEnd(*_p)) { // an empty line: a record without fields
                eatLineEnd();
                _records.append(QStringList());
                continue;
            }
            readRecord();
        }
        return _records;
    }

private:
    void readRecord()
    {
        QStringList fields;
        for (;;) {
            fields.append(readField());
            if (_p < _end && *_p == COMMA) {
                ++_p;
                continue; // a comma at the very end still opens an empty last field
            }
            break;
        }
        if (_p < _end)
            eatLineEnd();
        _records.append(fields);
    }

    // One field, stopping before the comma or line end that follows it, or at the end of the text.
    QString readField()
    {
        QString field;
        bool quoted = false;
        if (_p < _end && *_p == QUOTE) {
            quoted = true;
            ++_p;
        }
        for (;;) {
            const QChar *start = _p;
            if (quoted) {
                while (_p < _end && *_p != QUOTE && !_p->isNull())
                    ++_p;
            } else {
                while (_p < _end && *_p != COMMA && !isLineEnd(*_p) && !_p->isNull())
                    ++_p;
            }
            field.append(start, int(_p - start));
            if (_p == _end) {
                if (quoted)
                    throw CsvError(QStringLiteral("unexpected end of data"));
                return field;
            }
            if (_p->isNull())
                throw CsvError(QStringLiteral("line contains NUL"));
            if (!quoted)
                return field; // at a comma or a line end
            ++_p;             // past the quote
            if (_p < _end && *_p == QUOTE) {
                field.append(QUOTE); // a doubled quote stands for one
                ++_p;
            } else {
                quoted = false; // closed; any text up to the delimiter is kept as it stands
            }
        }
    }

    void eatLineEnd()
    {
        if (*_p == CR && _p + 1 < _end && _p[1] == LF)
            ++_p;
        ++_p;
    }

    const QChar *_p;
    const QChar *const _end;
    QList<QStringList> _records;
};

bool needsQuotes(const QString &field)
{
    for (const QChar c : field)
        if (c == COMMA || c == QUOTE || isLineEnd(c))
            return true;
    return false;
}

void appendField(QString &out, const QString &field)
{
    if (!needsQuotes(field)) {
        out += field;
        return;
    }
    out += QUOTE;
    int from = 0;
    for (int q = field.indexOf(QUOTE); q >= 0; q = field.indexOf(QUOTE, from)) {
        out.append(field.constData() + from, q + 1 - from);
        out += QUOTE; // doubled
        from = q + 1;
    }
    out.append(field.constData() + from, field.size() - from);
    out += QUOTE;
}

} // namespace

QList<QStringList> csvRead(const QString &text)
{
    return Reader(text).records();
}

QString csvWrite(const QList<QStringList> &records)
{
    QString out;
    for (const QStringList &record : records) {
        if (record.size() == 1 && record.first().isEmpty()) {
            // A bare empty field would be an empty line, which reads back as a record without fields.
            out += QLatin1String("\"\"\n");
            continue;
        }
        for (int i = 0; i < record.size(); ++i) {
            if (i > 0)
                out += COMMA;
            appendField(out, record.at(i));
        }
        out += LF;
    }
    return out;
}
