// transmit/sendrecall.cpp — the send pane's history: texts sent are remembered, Ctrl+Up and Ctrl+Down
// bring them back, and SendHistory.json keeps them from one run to the next.
#include "app/mainwindow.h"

#include "persist/configpath.h"
#include "persist/except_logger.h"
#include "persist/savefile.h"
#include "persist/settingsfile.h"

#include <QFile>
#include <QTextCursor>

namespace
{

const QString HISTORY_FILE = QStringLiteral("SendHistory.json");

} // namespace

void MainWindow::rememberSent()
{
    // Only a text that may be remembered is taken out of a pane that may hold megabytes.
    if (txtEdtInput->document()->characterCount() - 1 <= SendHistory::TEXT_MAX)
        _sendPane.history().add(txtEdtInput->toPlainText());
}

void MainWindow::onHistoryBack()
{
    if (const std::optional<QString> text = _sendPane.history().back(txtEdtInput->toPlainText()))
        showRecalled(*text);
}

void MainWindow::onHistoryForward()
{
    if (const std::optional<QString> text = _sendPane.history().forward())
        showRecalled(*text);
}

// As an edit of the pane, so that undo brings back what was there.
void MainWindow::showRecalled(const QString &text)
{
    QTextCursor cursor(txtEdtInput->document());
    cursor.select(QTextCursor::Document);
    cursor.insertText(text);
    txtEdtInput->setTextCursor(cursor);
}

// A damaged file costs the history, never the start: it is noted in the error log and replaced at close.
void MainWindow::loadSendHistory()
{
    const QString path = get_config_path(HISTORY_FILE);
    if (!QFile::exists(path))
        return;
    try {
        _sendPane.history() = SendHistory(parseSendHistory(readSettingsFile(path, SEND_HISTORY_FILE_MAX)));
    } catch (const Failure &e) {
        exceptHook(QStringLiteral("SendHistory"), QStringLiteral("%1 ignored: %2").arg(path, e.message()),
                   QString());
    }
}

void MainWindow::saveSendHistory()
{
    QString error;
    if (!saveFileAtomically(get_config_path(HISTORY_FILE), sendHistoryDocument(_sendPane.history().texts()),
                            &error))
        KOLVANE_DIAG(QStringLiteral("%1: %2").arg(HISTORY_FILE, error));
}
