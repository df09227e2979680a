// Received bytes as log text in the views, their line ends as separators, and the timestamp of any
// time value.
#include "log/pane/logtext.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <QRegularExpression>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    const QString ascii = chunkText(bytes, VIEWMODE_ASCII);
    if (ascii.size() != bytes.size() || ascii.contains(QChar(0)))
        abort();
    for (int mode : {int(VIEWMODE_HEX_LOWERCASE), int(VIEWMODE_HEX_UPPERCASE)}) {
        const QString hex = chunkText(bytes, mode);
        if (hex.size() != 3 * bytes.size())
            abort();
        if (QByteArray::fromHex(hex.toLatin1()) != bytes)
            abort();
    }
    // The Terminal view's log lines are plain text, as the text view's. An unknown mode falls back to a
    // hex view rather than failing.
    if (chunkText(bytes, VIEWMODE_TERMINAL) != ascii)
        abort();
    if (chunkText(bytes, VIEWMODE_TERMINAL + 1 + int(size % 5)) != chunkText(bytes, VIEWMODE_HEX_UPPERCASE) ||
        chunkText(bytes, -1) != chunkText(bytes, VIEWMODE_HEX_UPPERCASE))
        abort();

    // HEX+ASCII rows hold the bytes twice over: pairs in the hex column, characters between the bars.
    const int indent = int(size % 14);
    const QString rowsText = indentRows(chunkText(bytes, VIEWMODE_HEX_ASCII), indent);
    if (bytes.isEmpty() != rowsText.isEmpty())
        abort();
    QByteArray fromPairs;
    const QStringList rows = rowsText.split(QChar(QChar::LineSeparator), Qt::SkipEmptyParts);
    for (int i = 0; i < rows.size(); ++i) {
        if (i > 0 && !rows[i].startsWith(QString(indent, QLatin1Char(' '))))
            abort();
        const QString row = i > 0 ? rows[i].mid(indent) : rows[i];
        const int count = row.size() - 50;
        if (count < 1 || count > 16 || (count < 16 && i + 1 < rows.size()) ||
            row.at(48) != QLatin1Char('|') || !row.endsWith(QLatin1Char('|')))
            abort();
        const QByteArray pairs = QByteArray::fromHex(row.left(48).toLatin1());
        if (pairs.size() != count)
            abort();
        for (int b = 0; b < count; ++b) {
            const auto byte = static_cast<unsigned char>(pairs.at(b));
            if (row.at(49 + b) != QLatin1Char(byte >= 0x20 && byte <= 0x7E ? char(byte) : '.'))
                abort();
        }
        fromPairs += pairs;
    }
    if (fromPairs != bytes)
        abort();

    // Line ends become separators one for one, as the document would have made paragraphs of them.
    const QString shown = withLineSeparators(ascii);
    if (shown.contains(QLatin1Char('\r')) || shown.contains(QLatin1Char('\n')))
        abort();
    QString paragraphs = ascii;
    paragraphs.replace(QLatin1String("\r\n"), QLatin1String("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (QString(shown).replace(QChar(QChar::LineSeparator), QLatin1Char('\n')) != paragraphs)
        abort();

    if (size >= sizeof(qint64)) {
        qint64 usec;
        std::memcpy(&usec, data, sizeof usec);
        static const QRegularExpression shape(
            QStringLiteral("^([01]\\d|2[0-3]):[0-5]\\d:[0-5]\\d\\.\\d{3}:$"));
        if (!shape.match(timestampText(usec)).hasMatch())
            abort();
    }
    return 0;
}
