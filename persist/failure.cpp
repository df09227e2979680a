// persist/failure.cpp — Failure, which keeps the stack where it was raised, and the diagnostic line.
#include "persist/failure.h"

#include <cstdio>

Failure::Failure(const QString &message)
    : std::runtime_error(message.toStdString()), _trace(captureStackTrace(1))
{
}

void printDiagnosticLine(const QString &text)
{
    std::printf("%s\n", text.toLocal8Bit().constData());
    std::fflush(stdout);
}

void printDiagnostic(int line, const QString &message)
{
    printDiagnosticLine(QStringLiteral("(line %1)").arg(line) + message);
}
