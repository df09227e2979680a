// log/pane/logpane.cpp — the log pane: one coloured line per received chunk or transmit, the RX/TX
// counters, timestamps on and off, clearing and saving. The lines and counters come from the log sink
// (log/pane/logsink.h).
#include "app/mainwindow.h"
#include "app/theme.h"
#include "persist/savefile.h"
#include "log/engine/loglayout.h"
#include "log/pane/logviewhold.h"
#include "log/engine/rowindent.h"
#include "plot/plotclock.h"
#include "log/pane/savedlog.h"

#include <QActionGroup>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTextCursor>
#include <QTimer>

#include <cmath>

namespace
{

const QColor TS_COLOR(ThemeColor::LOG_TIMESTAMP);
const QColor RX_COLOR(ThemeColor::LOG_RECEIVED);
const QColor TX_COLOR(ThemeColor::LOG_SENT);

} // namespace

LogSink &MainWindow::logSink()
{
    return _logSink;
}

void MainWindow::queueReceived(const RxChunk &chunk)
{
    if (feedTransfer(chunk))
        return;
    _plot.receive(chunk.data, plotClock()); // whatever the view, and paused or not: it reads the bytes
    if (const std::optional<qint64> delay = _logSink.backlog().append(chunk))
        QTimer::singleShot(int(*delay), Qt::PreciseTimer, this, &MainWindow::flushReceived);
}

void MainWindow::flushReceived()
{
    RxBacklog &backlog = _logSink.backlog();
    const RxBacklog::Batch batch = backlog.beginFlush();
    if (batch.isEmpty())
        return;
    showChunks(batch.first, batch.end);
    _link.reader().chunkShown(batch.bytes);
    if (backlog.endFlush(batch))
        QTimer::singleShot(0, this, &MainWindow::flushReceived);
}

void MainWindow::showWholeBacklog()
{
    RxBacklog &backlog = _logSink.backlog();
    const RxBacklog::Batch batch = backlog.all();
    if (batch.isEmpty())
        return;
    showChunks(batch.first, batch.end);
    backlog.drop(batch);
    _link.reader().chunkShown(batch.bytes);
}

namespace
{

// Leaves `cursor`, which is in an edit, where a new line of the log goes. The pane's cursor stands on
// the empty last line, and Qt gives the line its cursor stands on a layout that the line then keeps
// for as long as it lives: text put into the last line would cost over 400 bytes a line for it. So
// the new line is made in front of the last one, by ending the line before anew, and only the empty
// last line ever has such a layout. The text is the same either way. Only placed, never moved: a
// cursor's move lays out the line it leaves.
void openLineBeforeLast(QTextCursor &cursor, int indent = 0)
{
    const int end = cursor.document()->characterCount() - 1;
    cursor.setPosition(end);
    if (end > 0 && cursor.block().length() == 1) {
        cursor.setPosition(end - 1);
        cursor.insertText(QStringLiteral("\n"));
    } else {
        cursor.insertText(QStringLiteral("\n"));
        cursor.setPosition(end);
    }
    // A new line takes the format of the one it was opened from: changed only where the indent differs.
    if (rowIndent(cursor.block()) != indent)
        setRowIndent(cursor, indent);
}

// Received lines into the pane, within an edit.
class ReceivedLines
{
public:
    explicit ReceivedLines(QTextCursor &cursor) : _cursor(cursor)
    {
        _tsFormat.setForeground(TS_COLOR);
        _rxFormat.setForeground(RX_COLOR);
    }
    void insert(const LogLine &line)
    {
        if (!line.shown)
            return;
        openLineBeforeLast(_cursor, line.indent);
        if (!line.ts.isEmpty())
            _cursor.insertText(line.ts, _tsFormat);
        _cursor.insertText(line.text, _rxFormat);
    }

private:
    QTextCursor &_cursor;
    QTextCharFormat _tsFormat;
    QTextCharFormat _rxFormat;
};

} // namespace

// Chunks in one edit block, with one scroll and one label refit for them all.
void MainWindow::showChunks(const RxChunk *first, const RxChunk *end)
{
    if (terminalShown())
        return feedTerminal(first, end);
    const LogViewHold hold(txtEdtOutput, findHoldsLogView());
    QTextCursor cursor(txtEdtOutput->document());
    cursor.beginEditBlock();
    ReceivedLines lines(cursor);
    QTextDocument *doc = txtEdtOutput->document();
    if (_logSink.framing() == Framing::Lines) {
        _logSink.setQuietWait(int(std::ceil(_link.reader().calcWaitTime() * 1000)));
        for (const RxChunk *chunk = first; chunk < end; ++chunk)
            for (const LogLine &line : _logSink.receivedLines(*chunk, doc->characterCount()))
                lines.insert(line);
    } else {
        for (const RxChunk *chunk = first; chunk < end; ++chunk)
            lines.insert(_logSink.received(*chunk, doc->characterCount()));
    }
    cursor.endEditBlock();
    txtEdtOutput->moveCursor(QTextCursor::End);
    updateRxTxCnt();
    showFullNotice();
}

void MainWindow::onReceive(const RxChunk &chunk)
{
    showWholeBacklog(); // chunks that arrived earlier come first
    showChunks(&chunk, &chunk + 1);
}

// A line held for its end, shown once it has been quiet, or before a line that must come after it.
void MainWindow::showHeldLine()
{
    if (!_logSink.holdsLine() || !_logSink.backlog().all().isEmpty())
        return; // bytes wait to be shown: the line is not quiet, and they restart its wait
    const LogViewHold hold(txtEdtOutput, findHoldsLogView());
    QTextCursor cursor(txtEdtOutput->document());
    cursor.beginEditBlock();
    ReceivedLines(cursor).insert(_logSink.heldLine(txtEdtOutput->document()->characterCount()));
    cursor.endEditBlock();
    txtEdtOutput->moveCursor(QTextCursor::End);
    showFullNotice();
}

void MainWindow::appendOutput(const QString &ts_text, const QString &data_text, QChar data_type)
{
    showWholeBacklog(); // lines keep the order in which the GUI handled them
    showHeldLine();
    const LogLine line = _logSink.line(ts_text, data_text, txtEdtOutput->document()->characterCount());
    if (line.shown)
        insertLine(line.ts, line.text, data_type == QLatin1Char('R') ? RX_COLOR : TX_COLOR);
    else
        showFullNotice();
}

void MainWindow::insertLine(const QString &ts_text, const QString &data_text, const QColor &color)
{
    // The Terminal view's history stays where the user reads it as lines leave the screen.
    const LogViewHold hold(txtEdtOutput, findHoldsLogView() || _terminal.historyShown());
    QTextCursor cursor(txtEdtOutput->document());
    cursor.beginEditBlock();
    openLineBeforeLast(cursor);
    QTextCharFormat format;
    format.setForeground(TS_COLOR);
    cursor.insertText(ts_text, format);
    format.setForeground(color);
    cursor.insertText(data_text, format);
    cursor.endEditBlock();
    txtEdtOutput->moveCursor(QTextCursor::End);
}

void MainWindow::showFullNotice()
{
    const QString notice = _logSink.takeFullNotice();
    if (!notice.isEmpty())
        insertLine(timestamp(), notice, TX_COLOR);
}

QString MainWindow::timestamp() const
{
    return _logSink.timestamp();
}

void MainWindow::updateRxTxCnt()
{
    const CountersView counters = _logSink.showCounters();
    if (counters.refit) {
        // Measured in the font the label is drawn in: its sheet sets that font when it is polished,
        // and before the window is first shown it still has the window's, smaller on Windows.
        lblRxTxCnt->ensurePolished();
        const int width = lblRxTxCnt->fontMetrics().horizontalAdvance(counters.text + QStringLiteral("   "));
        lblRxTxCnt->setGeometry(lblRxTxCnt->x(), lblRxTxCnt->y(), width, lblRxTxCnt->height());
    }
    lblRxTxCnt->setText(counters.text);
}

void MainWindow::onClearRxTxCnt()
{
    _logSink.clearCounters();
    updateRxTxCnt();
}

void MainWindow::onTimestamp()
{
    setTimestampEnabled(!_logSink.timestamps());
}

void MainWindow::setTimestampEnabled(bool enabled)
{
    _logSink.setTimestamps(enabled);
    btnTimestamp->setStyleSheet(
        toggleLook(enabled ? QLatin1String(ThemeColor::TOGGLE_ON) : QLatin1String("transparent"),
                   QLatin1String(ThemeColor::HOVER)));
    _link.reader().setTimestampEnable(enabled);
}

void MainWindow::setFraming(Framing framing)
{
    showWholeBacklog(); // split or not, no byte stays behind
    showHeldLine();
    _logSink.setFraming(framing);
    _link.reader().setReadTimesKept(framing == Framing::Lines);
    actionSplit_lines->setChecked(framing == Framing::Lines);
}

void MainWindow::setTimestampFormat(TimestampFormat format)
{
    _logSink.setTimestampFormat(format);
    for (QAction *action : _timestampFormatGroup->actions())
        if (action->data().toInt() == int(format))
            action->setChecked(true);
}

void MainWindow::onClear()
{
    if (terminalShown())
        keepTerminalScreen(); // the file keeps the screen's lines; the screen empties with the log
    txtEdtOutput->clear();
    _logSink.cleared();
    useLogLayout(txtEdtOutput); // again, if a pasted table or list had handed the pane to Qt's own
}

void MainWindow::onSaveLog()
{
    const QString path = QFileDialog::getSaveFileName(
        defaultStyleWidget, QStringLiteral("Save log as"), QDir::currentPath(),
        QStringLiteral("Log files (*.log);;Text files (*.txt);;All files (*.*)"));
    if (!path.isEmpty())
        saveLogFile(path);
}

void MainWindow::saveLogFile(const QString &path)
{
    QString error;
    if (!saveFileAtomically(
            path,
            savedLogBytes(withRowIndents(txtEdtOutput->document(), txtEdtOutput->document()->toRawText(), 0)),
            &error))
        KOLVANE_DIAG(QStringLiteral("%1: %2").arg(path, error));
}
