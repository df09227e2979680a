// log/logpane.cpp — the log pane: one coloured line per received chunk or transmit, the RX/TX
// counters, timestamps on and off, clearing and saving.
#include "app/mainwindow.h"

#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QTextCursor>

namespace {

const QColor TS_COLOR(QStringLiteral("#800000"));
const QColor RX_COLOR(QStringLiteral("#000000"));
const QColor TX_COLOR(QStringLiteral("#0000ff"));

} // namespace

void MainWindow::onReceive(const RxChunk &chunk)
{
    const QString ts = chunk.tsUsec >= 0 ? timestampText(chunk.tsUsec) : QString();
    RxTxCnt[0] += static_cast<quint64>(chunk.data.size());
    updateRxTxCnt();
    appendOutput(ts, chunkText(chunk.data, _viewMode), QLatin1Char('R'));
}

void MainWindow::appendOutput(const QString &ts_text, const QString &data_text, QChar data_type)
{
    txtEdtOutput->moveCursor(QTextCursor::End);
    txtEdtOutput->setTextColor(TS_COLOR);
    txtEdtOutput->insertPlainText(ts_text);
    txtEdtOutput->setTextColor(data_type == QLatin1Char('R') ? RX_COLOR : TX_COLOR);
    txtEdtOutput->insertPlainText(data_text);
    txtEdtOutput->insertPlainText(QStringLiteral("\n"));
    txtEdtOutput->moveCursor(QTextCursor::End);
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
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        KOLVANE_DIAG(file.errorString());
        return;
    }
    file.write(txtEdtOutput->toPlainText().toUtf8());
    if (!file.commit())
        KOLVANE_DIAG(file.errorString());
}
