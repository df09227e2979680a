// persist/failure.h — the program's own failure type. It records the call stack where it is raised,
// so the error log can show where a failure came from, not only where it was caught.
#pragma once

#include "persist/stacktrace.h"

#include <QString>

#include <stdexcept>
#include <string>

class Failure : public std::runtime_error
{
public:
    explicit Failure(const QString &message);

    QString message() const { return QString::fromUtf8(what()); }
    // The stack at construction, as captureStackTrace gives it.
    const std::string &trace() const { return _trace; }
    // The name under which the error log shows the failure's type.
    virtual const char *typeName() const { return "Failure"; }

private:
    std::string _trace;
};

// One line on stdout, flushed at once, in the local encoding: every diagnostic goes out through it.
// Control characters in the text are written as escapes (\n, \r, \t, \u001b), so it stays one line.
void printDiagnosticLine(const QString &text);
// The diagnostic line of a caught failure of the program's own files: "(line N)message" on stdout.
void printDiagnostic(int line, const QString &message);
#define KOLVANE_DIAG(message) printDiagnostic(__LINE__, (message))
