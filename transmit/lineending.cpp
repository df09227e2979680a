// transmit/lineending.cpp — line endings of text sends.
#include "transmit/lineending.h"

// Rewrites the line breaks of a text to one chosen ending, and converts that ending to and from
// its settings word. withLineEnding takes its replacement characters from lineEndingText.
// lineEndingFromName tries the endings against lineEndingName, so each word is spelled in one
// place and the two directions cannot disagree.
QString lineEndingText(LineEnding ending)
{
    switch (ending) {
    case LineEnding::CR:
        return QStringLiteral("\r");
    case LineEnding::LF:
        return QStringLiteral("\n");
    case LineEnding::CRLF:
        return QStringLiteral("\r\n");
    case LineEnding::None:
        break;
    }
    return QString();
}

QString withLineEnding(const QString &text, LineEnding ending)
{
    if (ending == LineEnding::None || text.isEmpty())
        return text;
    const QString end = lineEndingText(ending);
    QString out;
    out.reserve(text.size() + end.size());
    const QChar *in = text.constData();
    const QChar *stop = in + text.size();
    while (in < stop) {
        const QChar ch = *in++;
        if (ch == QLatin1Char('\r') || ch == QLatin1Char('\n')) {
            // The LF of a CR LF pair is skipped so the pair counts as one break: "a\r\nb" with CR
            // gives "a\rb\r".
            if (ch == QLatin1Char('\r') && in < stop && *in == QLatin1Char('\n'))
                ++in;
            out += end;
        } else {
            out += ch;
        }
    }
    // Added even after a final break: "a\n" with LF gives "a\n\n".
    return out + end;
}

QString lineEndingName(LineEnding ending)
{
    switch (ending) {
    case LineEnding::CR:
        return QStringLiteral("CR");
    case LineEnding::LF:
        return QStringLiteral("LF");
    case LineEnding::CRLF:
        return QStringLiteral("CRLF");
    case LineEnding::None:
        break;
    }
    return QStringLiteral("none");
}

std::optional<LineEnding> lineEndingFromName(const QString &text)
{
    for (const LineEnding ending : {LineEnding::None, LineEnding::CR, LineEnding::LF, LineEnding::CRLF})
        if (text == lineEndingName(ending))
            return ending;
    return std::nullopt;
}
