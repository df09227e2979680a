// transmit/quicksendfile.cpp — the quick-send table stored as QuickSend.csv, and loading any CSV file
// of the same format from the menu.
#include "app/mainwindow.h"

#include "persist/configpath.h"
#include "persist/savefile.h"
#include "persist/settingsfile.h"
#include "transmit/quicksendrows.h"
#include "transmit/localeencoding.h"
#include "transmit/textfile.h"

#include <QFile>
#include <QFileDialog>
#include <QMessageBox>

namespace
{

// Far more than a table typed by hand; the table itself sets no bound.
const qint64 QUICK_SEND_FILE_MAX = 64 * 1024 * 1024;

QByteArray readQuickSendFile(const QString &path)
{
    try {
        return readSettingsFile(path, QUICK_SEND_FILE_MAX);
    } catch (const Failure &e) {
        // Both values go in with one arg call, so a %2 inside the message itself is not taken for
        // the place of the path.
        throw FileError(QStringLiteral("%1: '%2'").arg(e.message(), path));
    }
}

} // namespace

void MainWindow::openQuickSend()
{
    const QString path =
        QFileDialog::getOpenFileName(defaultStyleWidget, QStringLiteral("Select a file"), QDir::currentPath(),
                                     QStringLiteral("CSV Files (*.csv)"));
    // A cancelled dialog gives an empty path, and the table stays as it is.
    if (!path.isEmpty())
        loadQuickSend(path, true);
}

void MainWindow::loadStoredQuickSend()
{
    const QString path = get_config_path(QStringLiteral("QuickSend.csv"));
    if (QFile::exists(path))
        loadQuickSend(path);
}

void MainWindow::saveQuickSend()
{
    // Encoded before anything is saved: a table that cannot be encoded returns early, and the
    // QuickSend.csv already on disk is left alone.
    const std::optional<QByteArray> bytes = encodeLocale(quickSendRowsToCsv(_quickSend.rows()));
    if (!bytes) {
        KOLVANE_DIAG(QStringLiteral("QuickSend.csv: the table holds characters that %1 cannot encode")
                         .arg(localeEncodingName()));
        return;
    }
    QString error;
    if (!saveFileAtomically(get_config_path(QStringLiteral("QuickSend.csv")), *bytes, &error))
        KOLVANE_DIAG(QStringLiteral("QuickSend.csv: %1").arg(error));
}

bool MainWindow::loadQuickSend(const QString &path, bool notifyExcept)
{
    QVector<QuickSendRow> rows;
    try {
        // Parsed into a local list, so a throw at any step leaves the table untouched. The current
        // rows go in as the base: the result is never shorter than the table, which
        // QuickSendControl::setRows asserts, and a record too short to replace its row leaves that
        // row's words.
        rows = quickSendRowsFromCsv(decodeLocaleStrict(readQuickSendFile(path)), _quickSend.rows());
    } catch (const Failure &e) {
        KOLVANE_DIAG(e.message());
        if (notifyExcept)
            QMessageBox::critical(defaultStyleWidget, QStringLiteral("Load failed"), e.message(),
                                  QMessageBox::Close);
        return false;
    }
    setQuickSendRows(rows);
    quickSendTable->resizeColumnsToContents();
    return true;
}
