// log/pane/logtext.h — received bytes and times as the log pane shows them.
#pragma once

#include <QByteArray>
#include <QString>

// What a received line's timestamp shows: the time of day, the time since the previous received line,
// or both.
enum class TimestampFormat { Time, Delta, Both };

enum ViewMode {
    VIEWMODE_ASCII = 0,
    VIEWMODE_HEX_LOWERCASE = 1,
    VIEWMODE_HEX_UPPERCASE = 2,
    VIEWMODE_HEX_ASCII = 3,
    VIEWMODE_TERMINAL = 4 // received bytes drive a terminal screen; the log holds the lines it lets go
};

// Bytes as text in a view mode: ASCII and Terminal map each byte to the code point of its value (0
// becomes a space); the hex views give two digits and a space per byte; HEX+ASCII gives hexAsciiRows.
QString chunkText(const QByteArray &bytes, int viewMode);
// Rows of 16 bytes: upper-case pairs, each followed by a space, padded with spaces to 48 characters,
// then the bytes between bars, 0x20 to 0x7E as themselves and any other byte as '.'. "Hello\0" gives
// "48 65 6C 6C 6F 00 " and 30 spaces, then "|Hello.|". Rows end in a U+2028 line separator, which
// keeps a chunk in one paragraph of the pane and which its plain text gives back as "\n".
QString hexAsciiRows(const QByteArray &bytes);
// The text with `indent` spaces after each U+2028: rows as a file or the clipboard gets them, under
// the first row's hex column past the timestamp's width.
QString indentRows(const QString &text, int indent);
// The same, appended to `to`.
void appendIndentedRows(QString &to, QStringView text, int indent);
// Line ends within one line of the pane ("\r\n", a lone "\r" or "\n") as U+2028 line separators:
// the document keeps a chunk in one paragraph however many lines it shows, and its plain text gives
// each separator back as "\n", as it would a paragraph's end.
QString withLineSeparators(QString text);
// "HH:MM:SS.mmm:" from microseconds since midnight; the milliseconds are cut, never rounded.
QString timestampText(qint64 usecOfDay);
// "+0.103" from microseconds; the milliseconds are cut, never rounded.
QString deltaText(qint64 usec);
// A received line's timestamp in `format`: "12:00:00.103:", "+0.103:" or "12:00:00.103 +0.103:". The
// delta is from `previousUsec`, the previous received line's time (the line's own for none), across midnight
// too.
QString receivedStampText(qint64 usecOfDay, qint64 previousUsec, TimestampFormat format);
// The local time of day now, in microseconds since midnight.
qint64 localTimeOfDayUsec();
// "R:1024 T:16"
QString rxTxText(quint64 rx, quint64 tx);
