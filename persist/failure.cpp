// persist/failure.cpp — Failure, which keeps the stack where it was raised, and the diagnostic line.
#include "persist/failure.h"

#include <cstdio>

Failure::Failure(const QString &message)
    : std::runtime_error(message.toStdString()), _trace(captureStackTrace(1))
{
}

namespace
{

// A value in a diagnostic (a typed port name, a path) may hold line breaks or other control
// characters; written raw, they would break the one line into several or hide part of it.
QString escapedControls(const QString &text)
{
    QString line;
    line.reserve(text.size());
    for (const QChar c : text) {
        const QChar::Category category = c.category();
        if (c == QLatin1Char('\n'))
            line += QLatin1String("\\n");
        else if (c == QLatin1Char('\r'))
            line += QLatin1String("\\r");
        else if (c == QLatin1Char('\t'))
            line += QLatin1String("\\t");
        else if (category == QChar::Other_Control || category == QChar::Separator_Line ||
                 category == QChar::Separator_Paragraph)
            line += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
            line += c;
    }
    return line;
}

} // namespace

void printDiagnosticLine(const QString &text)
{
    std::printf("%s\n", escapedControls(text).toLocal8Bit().constData());
    std::fflush(stdout);
}

void printDiagnostic(int line, const QString &message)
{
    printDiagnosticLine(QStringLiteral("(line %1)").arg(line) + message);
}
