// log/pane/logsink.cpp — each line of the log made, counted and written to the log file, and the room the
// pane has left.
#include "log/pane/logsink.h"

namespace
{

// Kept free below the log's capacity for the line that says the log is full.
const int LOG_NOTICE_ROOM = 256;

// A line marked as going on from the part of it shown before.
const QChar CONTINUED_MARK(0x2026);

} // namespace

LogSink::LogSink()
{
    _quiet.setSingleShot(true);
    connect(&_quiet, &QTimer::timeout, this, &LogSink::heldLineDue);
}

QString LogSink::receivedStamp(qint64 tsUsec)
{
    if (tsUsec < 0)
        return QString();
    const qint64 previous = _lastReceivedUsec < 0 ? tsUsec : _lastReceivedUsec;
    _lastReceivedUsec = tsUsec;
    return receivedStampText(tsUsec, previous, _timestampFormat);
}

LogLine LogSink::received(const RxChunk &chunk, qint64 logChars)
{
    receivedBytes(chunk.data);
    LogLine line;
    line.ts = receivedStamp(chunk.tsUsec);
    // A chunk is one paragraph of the pane, whatever line ends the device sent in it: a paragraph per
    // device line would cost the document far more than the text itself.
    line.text = chunkText(chunk.data, _viewMode);
    if (_viewMode == VIEWMODE_ASCII || _viewMode == VIEWMODE_TERMINAL)
        line.text = withLineSeparators(std::move(line.text)); // rewritten in place, not copied
    if (_viewMode == VIEWMODE_HEX_ASCII)
        line.indent = line.ts.size();
    if (_file && _file->format() == LogFileFormat::Text)
        _file->appendLine(line.ts, line.text, line.indent);
    line.shown = hasRoom(logChars, line.ts.size() + line.text.size() + 1);
    return line;
}

void LogSink::receivedBytes(const QByteArray &bytes)
{
    countReceived(bytes.size());
    if (_file && _file->format() == LogFileFormat::Raw)
        _file->appendBytes(bytes);
}

const QVector<LogLine> &LogSink::receivedLines(const RxChunk &chunk, qint64 logChars)
{
    receivedBytes(chunk.data);
    _framed.clear();
    _framer.setHexSplit(_viewMode != VIEWMODE_ASCII);
    _framer.feed(chunk, _framed);
    _lines.clear();
    for (const FramedLine &framed : qAsConst(_framed)) {
        _lines.append(framedLine(framed, logChars));
        logChars += _lines.last().ts.size() + _lines.last().text.size() + 1;
    }
    if (_framer.holding())
        _quiet.start(); // again: the line is quiet only once no byte came for the whole wait
    else
        _quiet.stop();
    return _lines;
}

void LogSink::setViewMode(int mode)
{
    if (mode == VIEWMODE_TERMINAL)
        _framer = LineFramer();
    _viewMode = mode;
}

void LogSink::setFraming(Framing framing)
{
    if (framing != _framing)
        _framer = LineFramer();
    _framing = framing;
}

LogLine LogSink::heldLine(qint64 logChars)
{
    _quiet.stop();
    return framedLine(_framer.takeHeld(), logChars);
}

LogLine LogSink::framedLine(const FramedLine &framed, qint64 logChars)
{
    LogLine line;
    line.ts = receivedStamp(framed.tsUsec);
    line.text = chunkText(framed.bytes, _viewMode);
    if (framed.continued)
        line.text.prepend(CONTINUED_MARK);
    if (_viewMode == VIEWMODE_HEX_ASCII)
        line.indent = line.ts.size() + (framed.continued ? 1 : 0);
    if (_file && _file->format() == LogFileFormat::Text)
        _file->appendLine(line.ts, line.text, line.indent);
    line.shown = hasRoom(logChars, line.ts.size() + line.text.size() + 1);
    return line;
}

LogLine LogSink::line(const QString &ts, const QString &text, qint64 logChars)
{
    LogLine line;
    line.ts = ts;
    line.text = withLineSeparators(text);
    if (_file && _file->format() == LogFileFormat::Text)
        _file->appendLine(line.ts, line.text);
    line.shown = hasRoom(logChars, line.ts.size() + line.text.size() + 1);
    return line;
}

// Past its capacity a document's insert throws and the pane would take nothing more, not even after a
// clear. The log stops whole lines short of it instead, and shows nothing more until it is cleared, so
// that the notice is its last line; the counters go on.
bool LogSink::hasRoom(qint64 logChars, qint64 chars)
{
    if (_full)
        return false;
    if (logChars + chars + LOG_NOTICE_ROOM <= _capacity)
        return true;
    _full = _noticeOwed = true;
    return false;
}

QString LogSink::takeFullNotice()
{
    if (!_noticeOwed)
        return QString();
    _noticeOwed = false;
    return QStringLiteral("The log is full: bytes are still counted but no longer shown. "
                          "Save the log and clear it to see more.");
}

void LogSink::cleared()
{
    _full = _noticeOwed = false;
}

CountersView LogSink::showCounters()
{
    CountersView view;
    view.text = rxTxText(_received, _sent);
    view.refit = view.text.size() != _countersLength;
    _countersLength = view.text.size();
    return view;
}

QString LogSink::timestamp() const
{
    return _timestamps ? timestampText(localTimeOfDayUsec()) : QString();
}

std::optional<LogFileStop> LogSink::startFile(const QString &path)
{
    stopFile();
    QString error;
    _file = LogFileWriter::open(path, _fileFormat, &error);
    if (!_file)
        return LogFileStop{QStringLiteral("Cannot log to file"),
                           QStringLiteral("Not logging to %1: %2.").arg(path, error),
                           QStringLiteral("%1\n%2.").arg(path, error)};
    connect(_file.get(), &LogFileWriter::failed, this, &LogSink::fileFailed, Qt::QueuedConnection);
    return std::nullopt;
}

void LogSink::stopFile()
{
    _file.reset();
}

std::optional<LogFileStop> LogSink::fileFailure()
{
    if (!_file)
        return std::nullopt;
    const QString reason = _file->failure();
    if (reason.isEmpty())
        return std::nullopt;
    const QString path = _file->path();
    stopFile();
    return LogFileStop{QStringLiteral("Logging stopped"),
                       QStringLiteral("Logging to %1 stopped: %2.").arg(path, reason),
                       QStringLiteral("%1\n%2.").arg(path, reason)};
}
