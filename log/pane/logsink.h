// log/pane/logsink.h — where the log's lines come from and go, without a widget: received chunks queued for
// the pane, each chunk (or each device line, when lines are split at their ends) or sent text made a line
// in the view chosen, the pane's room and the notice
// when it is full, the RX/TX counters, timestamps on or off, and the log file.
#pragma once

#include "log/file/logfilewriter.h"
#include "log/pane/lineframer.h"
#include "log/pane/logtext.h"
#include "log/pane/rxbacklog.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <QVector>

#include <memory>
#include <optional>

// One line for the pane, as the log file has it too.
struct LogLine {
    QString ts;
    QString text;
    int indent = 0;    // of its rows after the first (HEX+ASCII)
    bool shown = true; // false: the log is full, the line is counted and in the file only
};

// The counters' label.
struct CountersView {
    QString text;
    bool refit = false; // its length changed: the label takes the width of the new text
};

// Why the log file is not written, as the pane's line and the balloon tell it.
struct LogFileStop {
    QString title;
    QString line;
    QString balloon;
};

class LogSink : public QObject
{
    Q_OBJECT
public:
    LogSink();

    // Received chunks on their way to the pane (see RxBacklog).
    RxBacklog &backlog() { return _backlog; }

    // A received chunk as a line, counted and written to the log file; `logChars` is what the log
    // holds now.
    LogLine received(const RxChunk &chunk, qint64 logChars);
    // Received bytes that no line is made of here (the Terminal view's), counted, and written to a log
    // file that holds bytes. received() takes its chunk's bytes through here too.
    void receivedBytes(const QByteArray &bytes);
    // The lines a received chunk completes when lines are split at their ends, each as `received`
    // makes a chunk's: counted, written to a log file of text, shown while the log has room. A line left
    // without its end is held; heldLineDue says when it has been quiet for the burst wait. Valid until
    // the next call.
    const QVector<LogLine> &receivedLines(const RxChunk &chunk, qint64 logChars);
    bool holdsLine() const { return _framer.holding(); }
    // The held line as it is, for heldLineDue or before a line that must come after it; the bytes that
    // go on from it start a line marked with a leading "…" (U+2026).
    LogLine heldLine(qint64 logChars);
    // The receiver's burst wait, in milliseconds.
    void setQuietWait(int ms) { _quiet.setInterval(ms); }
    // Any other line (sent data, what the program tells), its text as given; a log file that holds
    // bytes leaves it out.
    LogLine line(const QString &ts, const QString &text, qint64 logChars);
    // The notice that the log is full, once lines were left out, then empty until the log is cleared.
    // It is written to the pane only: the log file has every line, shown or not.
    QString takeFullNotice();
    void cleared();
    bool isFull() const { return _full; }
    // Tests lower it.
    void setCapacity(qint64 chars) { _capacity = chars; }

    void countReceived(qint64 bytes) { _received += quint64(bytes); }
    void countSent(qint64 bytes) { _sent += quint64(bytes); }
    quint64 receivedCount() const { return _received; }
    quint64 sentCount() const { return _sent; }
    void clearCounters() { _received = _sent = 0; }
    // The label's text; remembered as shown.
    CountersView showCounters();

    bool timestamps() const { return _timestamps; }
    void setTimestamps(bool on) { _timestamps = on; }
    // The time of day for a line, or empty while timestamps are off.
    QString timestamp() const;

    TimestampFormat timestampFormat() const { return _timestampFormat; }
    void setTimestampFormat(TimestampFormat format) { _timestampFormat = format; }
    Framing framing() const { return _framing; }
    // The Terminal view ignores it: its screen takes the bytes. A held line is to be shown first: lines
    // framed anew start afresh.
    void setFraming(Framing framing);

    int viewMode() const { return _viewMode; }
    // The Terminal view takes the bytes a held line would go on with: lines framed after it start afresh.
    void setViewMode(int mode);

    // What a log file started from now on holds; the file written already keeps its own.
    LogFileFormat fileFormat() const { return _fileFormat; }
    void setFileFormat(LogFileFormat format) { _fileFormat = format; }
    // Appends the log to `path` from now on, instead of any file before, in the format chosen. What to
    // tell when the file is refused.
    std::optional<LogFileStop> startFile(const QString &path);
    void stopFile(); // what waits is written first
    // After fileFailed: stops logging and says why. Nothing when the writer that failed was already
    // replaced or stopped.
    std::optional<LogFileStop> fileFailure();
    // The writer while logging to a file, else null.
    LogFileWriter *file() const { return _file.get(); }

signals:
    // The log file's writer failed, sent to this object's thread.
    void fileFailed();
    // The held line has been quiet for the burst wait: it is to be shown (heldLine).
    void heldLineDue();

private:
    bool hasRoom(qint64 logChars, qint64 chars);
    QString receivedStamp(qint64 tsUsec);
    LogLine framedLine(const FramedLine &framed, qint64 logChars);

    RxBacklog _backlog;
    // The most characters the log holds: a document keeps its text in one string, which cannot pass
    // 2^30 characters.
    qint64 _capacity = 1000 * 1000 * 1000;
    bool _full = false;       // lines were left out since the last clear
    bool _noticeOwed = false; // and the log has not said so yet
    std::unique_ptr<LogFileWriter> _file;
    LogFileFormat _fileFormat = LogFileFormat::Text;
    quint64 _received = 0;
    quint64 _sent = 0;
    int _countersLength = 0; // of the counters' text shown last
    bool _timestamps = false;
    int _viewMode = VIEWMODE_HEX_UPPERCASE;
    TimestampFormat _timestampFormat = TimestampFormat::Time;
    qint64 _lastReceivedUsec = -1; // the previous received line's time, for the delta
    Framing _framing = Framing::Bursts;
    LineFramer _framer;
    QVector<FramedLine> _framed;
    QVector<LogLine> _lines;
    QTimer _quiet; // runs while a line is held
};
