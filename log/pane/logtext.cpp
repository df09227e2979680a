// log/pane/logtext.cpp — received bytes and times as the log pane shows them.
#include "log/pane/logtext.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>

namespace
{

constexpr qint64 USEC_PER_DAY = 86400LL * 1000 * 1000;

// Three characters per byte ("4F "), built once: a receiving terminal converts megabytes a second.
struct HexTable {
    QChar cells[256][3];
    explicit HexTable(const char *digits)
    {
        for (int b = 0; b < 256; ++b) {
            cells[b][0] = QLatin1Char(digits[b >> 4]);
            cells[b][1] = QLatin1Char(digits[b & 0xF]);
            cells[b][2] = QLatin1Char(' ');
        }
    }
};

const HexTable &hexTable(bool upper)
{
    static const HexTable lower("0123456789abcdef");
    static const HexTable upperTable("0123456789ABCDEF");
    return upper ? upperTable : lower;
}

QString hexText(const QByteArray &bytes, bool upper)
{
    const HexTable &table = hexTable(upper);
    QString text(bytes.size() * 3, Qt::Uninitialized);
    QChar *out = text.data();
    for (const char c : bytes) {
        const QChar *cell = table.cells[static_cast<unsigned char>(c)];
        out[0] = cell[0];
        out[1] = cell[1];
        out[2] = cell[2];
        out += 3;
    }
    return text;
}

constexpr int ROW_BYTES = 16;
constexpr int HEX_COLUMN = 3 * ROW_BYTES; // the pairs of a full row with their spaces

// Byte value to the code point of the same value; NUL would end the line in some views, so it shows as
// a space.
QString asciiText(const QByteArray &bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        *out++ = QChar(b ? ushort(b) : ushort(' '));
    }
    return text;
}

QChar digit(int value)
{
    return QChar(ushort('0' + value));
}

void twoDigits(QChar *out, int value)
{
    out[0] = digit(value / 10);
    out[1] = digit(value % 10);
}

// The broken-down local time, by the system's thread-safe call: Windows names it localtime_s and
// swaps its arguments.
tm localTime(time_t secs)
{
    tm local{};
#ifdef _WIN32
    localtime_s(&local, &secs);
#else
    localtime_r(&secs, &local);
#endif
    return local;
}

} // namespace

QString chunkText(const QByteArray &bytes, int viewMode)
{
    switch (viewMode) {
    case VIEWMODE_ASCII:
    case VIEWMODE_TERMINAL:
        return asciiText(bytes);
    case VIEWMODE_HEX_LOWERCASE:
        return hexText(bytes, false);
    case VIEWMODE_HEX_ASCII:
        return hexAsciiRows(bytes);
    default: // upper case is the program's default view
        return hexText(bytes, true);
    }
}

// Written in one pass into a text of the exact length: this view must keep the hex view's pace. A pair
// with its space goes in as one 64-bit store of four units; the fourth is written over by what follows.
QString hexAsciiRows(const QByteArray &bytes)
{
    struct RowTables {
        quint64 cells[256]; // the two digits, a space and one more
        QChar shown[256];   // the byte in the character column
        RowTables()
        {
            const HexTable &hex = hexTable(true);
            for (int b = 0; b < 256; ++b) {
                const QChar four[4] = {hex.cells[b][0], hex.cells[b][1], hex.cells[b][2], QLatin1Char(' ')};
                std::memcpy(&cells[b], four, sizeof four);
                shown[b] = QLatin1Char(b >= 0x20 && b <= 0x7E ? char(b) : '.');
            }
        }
    };
    static const RowTables tables;
    const int size = bytes.size();
    const int rows = (size + ROW_BYTES - 1) / ROW_BYTES;
    if (rows == 0)
        return QString();
    QString text(rows * (HEX_COLUMN + 2) + size + rows - 1, Qt::Uninitialized);
    const auto *in = reinterpret_cast<const unsigned char *>(bytes.constData());
    QChar *out = text.data();
    // Padding four spaces a store: up to three more, which what follows always writes over.
    const quint64 fourSpaces = 0x0020002000200020ULL;
    auto spaces = [&](int count) {
        for (int k = 0; k < count; k += 4)
            std::memcpy(static_cast<void *>(out + k), &fourSpaces, sizeof fourSpaces);
        out += count;
    };
    for (int row = 0; row < rows; ++row) {
        if (row > 0)
            *out++ = QChar(QChar::LineSeparator);
        const int count = std::min(ROW_BYTES, size - row * ROW_BYTES);
        const unsigned char *first = in + row * ROW_BYTES;
        for (int i = 0; i < count; ++i) {
            std::memcpy(static_cast<void *>(out), &tables.cells[first[i]], sizeof(quint64));
            out += 3;
        }
        spaces(HEX_COLUMN - 3 * count);
        *out++ = QLatin1Char('|');
        for (int i = 0; i < count; ++i)
            *out++ = tables.shown[first[i]];
        *out++ = QLatin1Char('|');
    }
    Q_ASSERT(out == text.constData() + text.size());
    return text;
}

QString indentRows(const QString &text, int indent)
{
    if (indent <= 0 || !text.contains(QChar::LineSeparator))
        return text;
    QString indented;
    appendIndentedRows(indented, text, indent);
    return indented;
}

void appendIndentedRows(QString &to, QStringView text, int indent)
{
    if (indent <= 0) {
        to += text;
        return;
    }
    const QString spaces(indent, QLatin1Char(' '));
    to.reserve(to.size() + text.size() + int(text.count(QChar::LineSeparator)) * indent);
    qsizetype from = 0;
    for (qsizetype at = text.indexOf(QChar::LineSeparator); at >= 0;
         from = at + 1, at = text.indexOf(QChar::LineSeparator, from)) {
        to += text.mid(from, at + 1 - from);
        to += spaces;
    }
    to += text.mid(from);
}

QString withLineSeparators(QString text)
{
    const QChar *begin = text.constData();
    const QChar *end = begin + text.size();
    const QChar *first =
        std::find_if(begin, end, [](QChar ch) { return ch == QLatin1Char('\r') || ch == QLatin1Char('\n'); });
    if (first == end)
        return text; // the usual chunk: shared, not copied
    QChar *out = text.data() + (first - begin);
    const QChar *in = out;
    const QChar *stop = text.constData() + text.size();
    while (in < stop) {
        const QChar ch = *in++;
        if (ch == QLatin1Char('\r') || ch == QLatin1Char('\n')) {
            if (ch == QLatin1Char('\r') && in < stop && *in == QLatin1Char('\n'))
                ++in;
            *out++ = QChar(QChar::LineSeparator);
        } else {
            *out++ = ch;
        }
    }
    text.truncate(int(out - text.constData()));
    return text;
}

QString timestampText(qint64 usecOfDay)
{
    // Any value is taken modulo one day, negative ones counted back from midnight, so a clock that
    // steps or a caller's mistake gives a wrong time but never a malformed text.
    const qint64 usec = (usecOfDay % USEC_PER_DAY + USEC_PER_DAY) % USEC_PER_DAY;
    const qint64 msec = usec / 1000; // cut, not rounded
    const int ms = int(msec % 1000);
    const qint64 secs = msec / 1000;
    QString text(13, Qt::Uninitialized);
    QChar *out = text.data();
    twoDigits(out, int(secs / 3600));
    out[2] = QLatin1Char(':');
    twoDigits(out + 3, int(secs / 60 % 60));
    out[5] = QLatin1Char(':');
    twoDigits(out + 6, int(secs % 60));
    out[8] = QLatin1Char('.');
    out[9] = digit(ms / 100);
    twoDigits(out + 10, ms % 100);
    out[12] = QLatin1Char(':');
    return text;
}

QString deltaText(qint64 usec)
{
    const qint64 msec = std::max<qint64>(0, usec) / 1000;
    const int ms = int(msec % 1000);
    QString text = QLatin1Char('+') + QString::number(msec / 1000) + QLatin1Char('.');
    text += digit(ms / 100);
    text += digit(ms / 10 % 10);
    text += digit(ms % 10);
    return text;
}

QString receivedStampText(qint64 usecOfDay, qint64 previousUsec, TimestampFormat format)
{
    if (format == TimestampFormat::Time)
        return timestampText(usecOfDay);
    qint64 since = usecOfDay - previousUsec;
    if (since < 0)
        since += USEC_PER_DAY; // the previous line came before midnight
    const QString delta = deltaText(since) + QLatin1Char(':');
    if (format == TimestampFormat::Delta)
        return delta;
    QString text = timestampText(usecOfDay);
    text[text.size() - 1] = QLatin1Char(' ');
    return text + delta;
}

qint64 localTimeOfDayUsec()
{
    const qint64 usec = std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    const tm local = localTime(time_t(usec / 1000000));
    // A leap second (tm_sec 60) would read as the next midnight; keep it inside its minute.
    const int sec = local.tm_sec > 59 ? 59 : local.tm_sec;
    return ((local.tm_hour * 60LL + local.tm_min) * 60 + sec) * 1000000 + usec % 1000000;
}

QString rxTxText(quint64 rx, quint64 tx)
{
    return QStringLiteral("R:%1 T:%2").arg(rx).arg(tx);
}
