// persist/except_logger.cpp — error.log: each failure that no handler caught becomes a framed entry,
// one record per line, "yyyy-MM-dd HH:mm:ss,zzz:ERROR:Tamarok:" and the line.
#include "persist/except_logger.h"

#include "log/file/appendfile.h"
#include "persist/configpath.h"
#include "persist/failure.h"
#include "persist/savefile.h"

#include <QDateTime>
#include <QFile>
#include <QStringList>

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <typeinfo>

namespace
{

// An exception that nothing caught becomes a block of stamped lines in the error log. It arrives
// through the terminate handler or a direct call to reportUnhandledException, which picks out
// type, message and trace; exceptHook frames them, and writeRecord puts out one line at a time.
// The output file is shared between threads under logLock. Before installExceptLogger has run, or
// when opening failed, lines go to stderr.
const char LoggerName[] = "Tamarok";

std::mutex logLock;
AppendFile *logFile = nullptr; // stays open for the whole run; nullptr means stderr

QString stripTrailingSpace(QString text)
{
    int end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    text.truncate(end);
    return text;
}

// Breaks at LF, CR LF and a lone CR; empty lines count.
QStringList splitLines(const QString &text)
{
    QStringList lines;
    int start = 0;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\n') && c != QLatin1Char('\r'))
            continue;
        lines << text.mid(start, i - start);
        // Skips the LF of a CR LF pair, so "a", CR, LF, "b" gives two lines with no empty one
        // between.
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    lines << text.mid(start);
    return lines;
}

void writeRecord(const QString &line)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss,zzz"));
    const QByteArray record =
        (stamp + QStringLiteral(":ERROR:") + QLatin1String(LoggerName) + QLatin1Char(':') + line)
            .toLocal8Bit() +
        '\n';
    std::lock_guard<std::mutex> guard(logLock);
    if (!logFile) {
        std::fwrite(record.constData(), 1, size_t(record.size()), stderr);
        std::fflush(stderr);
        return;
    }
    // A write that fails loses the record: there is nowhere better to say so.
    for (qint64 done = 0, n = 0; done < record.size(); done += n) {
        n = logFile->write(record.constData() + done, record.size() - done, nullptr);
        if (n <= 0)
            break;
    }
}

QString demangled(const char *name)
{
    int status = 0;
    char *readable = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    const QString out = QString::fromUtf8(readable && status == 0 ? readable : name);
    std::free(readable);
    return out;
}

// A terminate handler must not return. With no exception in flight, as when a joinable std::thread
// is destroyed, it aborts without an entry.
[[noreturn]] void logAndAbort()
{
    if (std::exception_ptr error = std::current_exception())
        reportUnhandledException(error);
    std::abort();
}

} // namespace

void installExceptLogger()
{
    static std::once_flag once;
    std::call_once(once, [] {
        const QString path = get_config_path(QStringLiteral("error.log"));
        // Appended to through a link, which stays one; a pipe or a device in its place is never opened.
        QString reason;
        const QString target = fileWrittenThrough(path, &reason);
        AppendFile *file = target.isEmpty() ? nullptr : AppendFile::open(target, &reason).release();
        {
            std::lock_guard<std::mutex> guard(logLock);
            logFile = file;
        }
        if (!file)
            std::fprintf(stderr, "cannot open the error log %s (%s); failures go to stderr\n",
                         QFile::encodeName(path).constData(), reason.toLocal8Bit().constData());
        std::set_terminate(logAndAbort);
    });
}

void exceptHook(const QString &type, const QString &message, const QString &trace)
{
    const QString separator(80, QLatin1Char('-'));
    QString traceText = trace;
    if (!traceText.isEmpty() && !traceText.endsWith(QLatin1Char('\n')))
        traceText += QLatin1Char('\n'); // keep the closing separator on a line of its own
    const QString entry = separator + QLatin1Char('\n') + type + QStringLiteral(": \n") + message +
                          QStringLiteral("\n\n") + traceText + separator + QLatin1Char('\n');
    // Type "E", message "m" and no trace give five records: dashes, "E:", "m", an empty one and
    // dashes. Stripping the entry first removes its final line feed, which would add a sixth.
    for (const QString &line : splitLines(stripTrailingSpace(entry)))
        writeRecord(stripTrailingSpace(line));
}

void reportUnhandledException(std::exception_ptr error) noexcept
{
    if (!error)
        return;
    // The outer try catches what the inner handlers themselves throw, such as std::bad_alloc: an
    // exception leaving a noexcept function would end in std::terminate.
    try {
        try {
            // Rethrowing recovers the type. Failure is tested before std::exception, its base, so
            // that its own recorded trace is used.
            std::rethrow_exception(error);
        } catch (const Failure &failure) {
            exceptHook(QString::fromUtf8(failure.typeName()), failure.message(),
                       QString::fromStdString(failure.trace()));
        } catch (const std::exception &other) {
            exceptHook(demangled(typeid(other).name()), QString::fromUtf8(other.what()),
                       QString::fromStdString(captureStackTrace(1)));
        } catch (...) {
            exceptHook(QStringLiteral("UnknownException"), QString(),
                       QString::fromStdString(captureStackTrace(1)));
        }
    } catch (...) {
        // Reporting a failure must not raise another one: the log simply misses this entry.
    }
}
