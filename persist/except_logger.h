// persist/except_logger.h — the error log: failures no handler caught, appended to error.log in the
// settings folder as framed blocks of records "time:ERROR:Tamarok:line".
#pragma once

#include <QString>

#include <exception>

// Opens error.log (append, created empty) once and installs std::set_terminate. Idempotent.
void installExceptLogger();
// Writes one entry: separator, "type:", the message lines, an empty line, the trace, separator.
void exceptHook(const QString &type, const QString &message, const QString &trace);
// Logs the exception in flight (call from a catch block): a Failure with the trace recorded where it
// was raised, any other exception with the stack at this point. Never throws.
void reportUnhandledException(std::exception_ptr error) noexcept;

// Runs work and logs whatever escapes it: the outermost frame of a worker thread's run loop.
template <class Work> void runLoggingUnhandled(Work &&work) noexcept
{
    try {
        work();
    } catch (...) {
        reportUnhandledException(std::current_exception());
    }
}
