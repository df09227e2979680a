// transmit/quicksendfile.cpp — the quick-send table stored as QuickSend.csv, and loading any CSV file
// of the same format from the menu.
#include "app/mainwindow.h"

#include "persist/configpath.h"
#include "persist/savefile.h"
#include "transmit/csv.h"
#include "transmit/textfile.h"
#include "widgets/elidedlineedit.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QTextCodec>
#include <QToolButton>

void MainWindow::openQuickSend()
{
    const QString path = QFileDialog::getOpenFileName(defaultStyleWidget, QStringLiteral("Select a file"),
                                                      QDir::currentPath(), QStringLiteral("CSV Files (*.csv)"));
    if (!path.isEmpty())
        loadQuickSend(path, true);
}

void MainWindow::saveQuickSend()
{
    QList<QStringList> records;
    for (int row = 0; row < quickSendTable->rowCount(); ++row) {
        auto *name = qobject_cast<QToolButton *>(quickSendTable->cellWidget(row, 0));
        auto *mode = qobject_cast<QToolButton *>(quickSendTable->cellWidget(row, 1));
        if (!name || !mode || row >= quickSendEdtLst.size())
            continue;
        QStringList record{name->text(), mode->text(), quickSendEdtLst[row]->text()};
        // A NUL pasted into a cell would make the whole file unreadable at the next start.
        for (QString &field : record)
            field.remove(QChar(0));
        records.append(record);
    }
    QTextCodec *codec = QTextCodec::codecForLocale();
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader); // no byte-order mark
    const QString text = csvWrite(records);
    const QByteArray bytes = codec->fromUnicode(text.constData(), text.size(), &state);
    if (state.invalidChars > 0) {
        KOLVANE_DIAG(QStringLiteral("QuickSend.csv: the table holds characters that %1 cannot encode")
                         .arg(QString::fromLatin1(codec->name())));
        return;
    }
    QString error;
    if (!saveFileAtomically(get_config_path(QStringLiteral("QuickSend.csv")), bytes, &error))
        KOLVANE_DIAG(QStringLiteral("QuickSend.csv: %1").arg(error));
}

bool MainWindow::loadQuickSend(const QString &path, bool notifyExcept)
{
    QList<QStringList> records;
    try {
        records = csvRead(decodeLocaleStrict(readWholeFile(path)));
    } catch (const Failure &e) {
        KOLVANE_DIAG(e.message());
        if (notifyExcept)
            QMessageBox::critical(defaultStyleWidget, QStringLiteral("Load failed"), e.message(), QMessageBox::Close);
        return false;
    }
    const int oldRows = quickSendTable->rowCount();
    if (records.size() > oldRows) {
        quickSendTable->setRowCount(records.size() + 10);
        // Rows made by growth start as new rows, so every row can be saved, sent and renamed.
        for (int row = oldRows; row < quickSendTable->rowCount(); ++row)
            initQuickSendButton(row, QString::number(row + 1));
    }
    for (int row = 0; row < records.size(); ++row) {
        const QStringList &record = records[row];
        if (record.size() >= 3)
            initQuickSendButton(row, record[0], record[1], record[2]);
    }
    quickSendTable->resizeColumnsToContents();
    return true;
}
