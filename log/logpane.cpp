// log/logpane.cpp — the log pane: one coloured line per received chunk or transmit, the RX/TX
// counters, timestamps on and off, clearing and saving.
#include "app/mainwindow.h"
#include "persist/savefile.h"
#include "log/loglayout.h"

#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QElapsedTimer>
#include <QTextCursor>
#include <QTimer>

namespace {

const QColor TS_COLOR(QStringLiteral("#800000"));
const QColor RX_COLOR(QStringLiteral("#000000"));
const QColor TX_COLOR(QStringLiteral("#0000ff"));
const qint64 RX_FRAME_MS = 20;
// Kept free below the log's capacity for the line that says the log is full.
const int LOG_NOTICE_ROOM = 256;

} // namespace

void MainWindow::queueReceived(const RxChunk &chunk)
{
    // The receiver posts one chunk per burst; the GUI shows all that have arrived in one turn of the
    // event loop, in one edit block, within a budget that leaves time for painting and input.
    _rxBacklog.append(chunk);
    if (!_rxFlushScheduled) {
        // A stream is shown at most once a frame: every flush repaints the pane, and a pane repainted at
        // hundreds of frames a second leaves no time to show the data. A chunk after a quiet spell is
        // shown at once.
        _rxFlushScheduled = true;
        const qint64 sinceLast = _rxLastFlush.isValid() ? _rxLastFlush.elapsed() : RX_FRAME_MS;
        QTimer::singleShot(int(std::max<qint64>(0, RX_FRAME_MS - sinceLast)), Qt::PreciseTimer, this,
                           &MainWindow::flushReceived);
    }
}

void MainWindow::flushReceived()
{
    _rxFlushScheduled = false;
    if (_rxBacklogHead >= _rxBacklog.size())
        return;
    _rxLastFlush.start();
    int end = _rxBacklogHead;
    qint64 bytes = 0;
    while (end < _rxBacklog.size() && (bytes == 0 || bytes < _rxFlushBudget))
        bytes += _rxBacklog[end++].data.size();
    showChunks(_rxBacklogHead, end);
    readerThread->chunkShown(bytes);
    // Aim at about 8 ms of work per turn, whatever the view mode and the machine: with painting the
    // event loop still turns well within 50 ms.
    const qint64 elapsedUs = std::max<qint64>(1, _rxLastFlush.nsecsElapsed() / 1000);
    _rxFlushBudget = qBound<qint64>(4096, bytes * 8000 / elapsedUs, 4 * 1024 * 1024);
    if (_rxBacklogHead < _rxBacklog.size()) {
        _rxFlushScheduled = true;
        QTimer::singleShot(0, this, &MainWindow::flushReceived);
    }
}

void MainWindow::showWholeBacklog()
{
    if (_rxBacklogHead >= _rxBacklog.size())
        return;
    qint64 bytes = 0;
    for (int i = _rxBacklogHead; i < _rxBacklog.size(); ++i)
        bytes += _rxBacklog[i].data.size();
    showChunks(_rxBacklogHead, _rxBacklog.size());
    readerThread->chunkShown(bytes);
}

void MainWindow::showChunks(int first, int end)
{
    QTextCursor cursor(txtEdtOutput->document());
    cursor.movePosition(QTextCursor::End);
    cursor.beginEditBlock();
    QTextCharFormat tsFormat;
    tsFormat.setForeground(TS_COLOR);
    QTextCharFormat rxFormat;
    rxFormat.setForeground(RX_COLOR);
    bool leftOut = false;
    for (int i = first; i < end; ++i) {
        const RxChunk &chunk = _rxBacklog[i];
        RxTxCnt[0] += static_cast<quint64>(chunk.data.size());
        const QString ts = chunk.tsUsec >= 0 ? timestampText(chunk.tsUsec) : QString();
        // A chunk is one paragraph of the pane, whatever line ends the device sent in it: a paragraph
        // per device line would cost the document far more than the text itself.
        QString text = chunkText(chunk.data, _viewMode);
        if (_viewMode == VIEWMODE_ASCII)
            text = withLineSeparators(std::move(text)); // rewritten in place, not copied
        if (!logHasRoom(ts.size() + text.size() + 1)) {
            leftOut = true; // counted, not shown
            continue;
        }
        if (!ts.isEmpty())
            cursor.insertText(ts, tsFormat);
        cursor.insertText(text, rxFormat);
        cursor.insertText(QStringLiteral("\n"));
    }
    cursor.endEditBlock();
    if (end >= _rxBacklog.size()) {
        _rxBacklog.clear();
        _rxBacklogHead = 0;
    } else {
        _rxBacklogHead = end;
        if (_rxBacklogHead > 1024 && _rxBacklogHead * 2 > _rxBacklog.size()) {
            _rxBacklog.erase(_rxBacklog.begin(), _rxBacklog.begin() + _rxBacklogHead);
            _rxBacklogHead = 0;
        }
    }
    // One scroll and one label refit for the whole batch.
    txtEdtOutput->moveCursor(QTextCursor::End);
    updateRxTxCnt();
    if (leftOut)
        noteLogFull();
}

void MainWindow::onReceive(const RxChunk &chunk)
{
    showWholeBacklog(); // chunks that arrived earlier come first
    _rxBacklog.append(chunk);
    showChunks(_rxBacklog.size() - 1, _rxBacklog.size());
}

void MainWindow::appendOutput(const QString &ts_text, const QString &data_text, QChar data_type)
{
    showWholeBacklog(); // lines keep the order in which the GUI handled them
    const QString text = withLineSeparators(data_text);
    if (!logHasRoom(ts_text.size() + text.size() + 1)) {
        noteLogFull();
        return;
    }
    insertLine(ts_text, text, data_type == QLatin1Char('R') ? RX_COLOR : TX_COLOR);
}

void MainWindow::insertLine(const QString &ts_text, const QString &data_text, const QColor &color)
{
    txtEdtOutput->moveCursor(QTextCursor::End);
    txtEdtOutput->setTextColor(TS_COLOR);
    txtEdtOutput->insertPlainText(ts_text);
    txtEdtOutput->setTextColor(color);
    txtEdtOutput->insertPlainText(data_text);
    txtEdtOutput->insertPlainText(QStringLiteral("\n"));
    txtEdtOutput->moveCursor(QTextCursor::End);
}

// Past its capacity a document's insert throws and the pane would take nothing more, not even after
// a clear. The log stops whole lines short of it instead, and shows nothing more until it is cleared,
// so that the notice is its last line; the counters go on.
bool MainWindow::logHasRoom(qint64 chars) const
{
    return !_logFull && txtEdtOutput->document()->characterCount() + chars + LOG_NOTICE_ROOM <= _logCapacity;
}

void MainWindow::noteLogFull()
{
    if (_logFull)
        return;
    _logFull = true;
    insertLine(timestamp(), QStringLiteral("The log is full: bytes are still counted but no longer shown. "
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
    btnTimestamp->setStyleSheet(
        toggleLook(enabled ? QStringLiteral("#3a9ecc") : QStringLiteral("transparent"), QStringLiteral("#51c0d1")));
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
    const QString path =
        QFileDialog::getSaveFileName(defaultStyleWidget, QStringLiteral("Save log as"), QDir::currentPath(),
                                     QStringLiteral("Log files (*.log);;Text files (*.txt);;All files (*.*)"));
    if (!path.isEmpty())
        saveLogFile(path);
}

void MainWindow::saveLogFile(const QString &path)
{
    QString error;
    if (!saveFileAtomically(path, txtEdtOutput->toPlainText().toUtf8(), &error))
        KOLVANE_DIAG(QStringLiteral("%1: %2").arg(path, error));
}
