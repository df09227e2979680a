// log/logpane.cpp — the log pane: one coloured line per received chunk or transmit, the RX/TX
// counters, timestamps on and off, clearing and saving.
#include "app/mainwindow.h"
#include "persist/savefile.h"
#include "log/loglayout.h"
#include "log/logviewhold.h"
#include "log/rowindent.h"
#include "log/savedlog.h"

#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTextCursor>
#include <QTimer>

namespace
{

const QColor TS_COLOR(QStringLiteral("#800000"));
const QColor RX_COLOR(QStringLiteral("#000000"));
const QColor TX_COLOR(QStringLiteral("#0000ff"));
// Kept free below the log's capacity for the line that says the log is full.
const int LOG_NOTICE_ROOM = 256;

} // namespace

void MainWindow::queueReceived(const RxChunk &chunk)
{
    if (const std::optional<qint64> delay = _rxBacklog.append(chunk))
        QTimer::singleShot(int(*delay), Qt::PreciseTimer, this, &MainWindow::flushReceived);
}

void MainWindow::flushReceived()
{
    const RxBacklog::Batch batch = _rxBacklog.beginFlush();
    if (batch.isEmpty())
        return;
    showChunks(batch.first, batch.end);
    readerThread->chunkShown(batch.bytes);
    if (_rxBacklog.endFlush(batch))
        QTimer::singleShot(0, this, &MainWindow::flushReceived);
}

void MainWindow::showWholeBacklog()
{
    const RxBacklog::Batch batch = _rxBacklog.all();
    if (batch.isEmpty())
        return;
    showChunks(batch.first, batch.end);
    _rxBacklog.drop(batch);
    readerThread->chunkShown(batch.bytes);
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

} // namespace

// Chunks in one edit block, with one scroll and one label refit for them all.
void MainWindow::showChunks(const RxChunk *first, const RxChunk *end)
{
    const LogViewHold hold(txtEdtOutput, findHoldsLogView());
    QTextCursor cursor(txtEdtOutput->document());
    cursor.beginEditBlock();
    QTextCharFormat tsFormat;
    tsFormat.setForeground(TS_COLOR);
    QTextCharFormat rxFormat;
    rxFormat.setForeground(RX_COLOR);
    bool leftOut = false;
    for (const RxChunk *chunk = first; chunk < end; ++chunk) {
        RxTxCnt[0] += static_cast<quint64>(chunk->data.size());
        const QString ts = chunk->tsUsec >= 0 ? timestampText(chunk->tsUsec) : QString();
        // A chunk is one paragraph of the pane, whatever line ends the device sent in it: a paragraph
        // per device line would cost the document far more than the text itself.
        QString text = chunkText(chunk->data, _viewMode);
        if (_viewMode == VIEWMODE_ASCII)
            text = withLineSeparators(std::move(text)); // rewritten in place, not copied
        const int indent = _viewMode == VIEWMODE_HEX_ASCII ? ts.size() : 0;
        if (_logFile)
            _logFile->appendLine(ts, text, indent);
        if (!logHasRoom(ts.size() + text.size() + 1)) {
            leftOut = true; // counted, not shown
            continue;
        }
        openLineBeforeLast(cursor, indent);
        if (!ts.isEmpty())
            cursor.insertText(ts, tsFormat);
        cursor.insertText(text, rxFormat);
    }
    cursor.endEditBlock();
    txtEdtOutput->moveCursor(QTextCursor::End);
    updateRxTxCnt();
    if (leftOut)
        noteLogFull();
}

void MainWindow::onReceive(const RxChunk &chunk)
{
    showWholeBacklog(); // chunks that arrived earlier come first
    showChunks(&chunk, &chunk + 1);
}

void MainWindow::appendOutput(const QString &ts_text, const QString &data_text, QChar data_type)
{
    showWholeBacklog(); // lines keep the order in which the GUI handled them
    const QString text = withLineSeparators(data_text);
    if (_logFile)
        _logFile->appendLine(ts_text, text);
    if (!logHasRoom(ts_text.size() + text.size() + 1)) {
        noteLogFull();
        return;
    }
    insertLine(ts_text, text, data_type == QLatin1Char('R') ? RX_COLOR : TX_COLOR);
}

void MainWindow::insertLine(const QString &ts_text, const QString &data_text, const QColor &color)
{
    const LogViewHold hold(txtEdtOutput, findHoldsLogView());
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

// Past its capacity a document's insert throws and the pane would take nothing more, not even after
// a clear. The log stops whole lines short of it instead, and shows nothing more until it is cleared,
// so that the notice is its last line; the counters go on.
bool MainWindow::logHasRoom(qint64 chars) const
{
    return !_logFull && txtEdtOutput->document()->characterCount() + chars + LOG_NOTICE_ROOM <= _logCapacity;
}

// Not written to the log file: that one has every line, shown or not.
void MainWindow::noteLogFull()
{
    if (_logFull)
        return;
    _logFull = true;
    insertLine(timestamp(),
               QStringLiteral("The log is full: bytes are still counted but no longer shown. "
                              "Save the log and clear it to see more."),
               TX_COLOR);
}

QString MainWindow::timestamp() const
{
    return _is_timestamp ? timestampText(localTimeOfDayUsec()) : QString();
}

void MainWindow::updateRxTxCnt()
{
    const QString text = rxTxText(RxTxCnt[0], RxTxCnt[1]);
    if (text.size() != lblRxTxCnt_textlen) {
        // Measured in the font the label is drawn in: its sheet sets that font when it is polished,
        // and before the window is first shown it still has the window's, smaller on Windows.
        lblRxTxCnt->ensurePolished();
        const int width = lblRxTxCnt->fontMetrics().horizontalAdvance(text + QStringLiteral("   "));
        lblRxTxCnt->setGeometry(lblRxTxCnt->x(), lblRxTxCnt->y(), width, lblRxTxCnt->height());
    }
    lblRxTxCnt->setText(text);
    lblRxTxCnt_textlen = text.size();
}

void MainWindow::onClearRxTxCnt()
{
    RxTxCnt[0] = RxTxCnt[1] = 0;
    updateRxTxCnt();
}

void MainWindow::onTimestamp()
{
    _is_timestamp = !_is_timestamp;
    setTimestampEnabled(_is_timestamp);
}

void MainWindow::setTimestampEnabled(bool enabled)
{
    _is_timestamp = enabled;
    btnTimestamp->setStyleSheet(toggleLook(
        enabled ? QStringLiteral("#3a9ecc") : QStringLiteral("transparent"), QStringLiteral("#51c0d1")));
    readerThread->setTimestampEnable(_is_timestamp);
}

void MainWindow::onClear()
{
    txtEdtOutput->clear();
    _logFull = false;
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
