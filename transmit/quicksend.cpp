// transmit/quicksend.cpp — the quick-send table: named rows that send hex, text, escaped text or files
// with one click, their mode menu, file chooser and rename popup. The rows live in quickSendRows; the
// widgets show them, and every edit made through a widget goes back into the rows.
#include "app/mainwindow.h"

#include "app/theme.h"
#include "transmit/payload.h"
#include "transmit/quicksendrows.h"
#include "transmit/textfile.h"
#include "widgets/balloontip.h"
#include "widgets/elidedlineedit.h"
#include "widgets/rename_dailog.h"
#include "widgets/toolbutton.h"

#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QTableWidgetItem>

#include <utility>

namespace
{

const QString selectFileTitle = QStringLiteral("Select a file");

QString dataCellSheet()
{
    return QStringLiteral("QLineEdit{border:none;font-size:9pt;font-family:\"%1\";}").arg(CODE_FONT) +
           sendOptionsMenuSheet();
}

void describeCell(QTableWidget *table, int row, int column, const QString &name, const QString &description)
{
    QTableWidgetItem *item = table->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        table->setItem(row, column, item);
    }
    item->setData(Qt::AccessibleTextRole, name);
    item->setData(Qt::AccessibleDescriptionRole, description);
}

} // namespace

void MainWindow::initQuickSend()
{
    quickSendTable->setColumnCount(3);
    setQuickSendRows(defaultQuickSendRows());
    quickSendTable->resizeColumnsToContents();
}

void MainWindow::initQuickSendButton(int row, const QString &cmd, const QString &opt, const QString &dat)
{
    quickSendRows[row] = {cmd, opt, dat};
    showQuickSendRow(row);
}

void MainWindow::setQuickSendRows(const QVector<QuickSendRow> &rows)
{
    Q_ASSERT(rows.size() >= quickSendRows.size()); // rows are never removed
    const QVector<QuickSendRow> old = std::exchange(quickSendRows, rows);
    quickSendTable->setRowCount(rows.size());
    for (int row = 0; row < rows.size(); ++row)
        if (row >= old.size() || rows.at(row) != old.at(row))
            showQuickSendRow(row);
}

void MainWindow::addQuickSendRowWidgets(int row)
{
    Q_ASSERT(row == quickSendEdtLst.size()); // rows are added in order
    const QuickSendRow &data = quickSendRows.at(row);
    auto *name = new ToolButton(quickSendTable);
    name->setCursor(Qt::PointingHandCursor);
    connect(name, &ToolButton::clicked, this, [this, row] { onQuickSend(row); });
    connect(name, &ToolButton::rightClicked, this, [this, row] { onQuickSendRightClick(row); });
    quickSendTable->setCellWidget(row, 0, name);

    auto *mode = new QToolButton(quickSendTable);
    mode->setCursor(Qt::PointingHandCursor);
    connect(mode, &QToolButton::clicked, this, [this, row] { onQuickSendOptions(row); });
    quickSendTable->setCellWidget(row, 1, mode);

    auto *frame = new QFrame(quickSendTable);
    auto *layout = new QHBoxLayout(frame);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 1, 0);
    auto *edit = new ElidedLineEdit(data.dat, frame);
    edit->setStyleSheet(dataCellSheet());
    connect(edit, &QLineEdit::textEdited, this, [this, row, edit] { quickSendRows[row].dat = edit->text(); });
    auto *pathButton = new QPushButton(QStringLiteral("..."), frame);
    pathButton->setFixedSize(17, 17);
    pathButton->setAccessibleName(selectFileTitle);
    connect(pathButton, &QPushButton::clicked, this, [this, row] { onQuickSendSelectFile(row); });
    layout->addWidget(edit);
    layout->addWidget(pathButton);
    quickSendTable->setCellWidget(row, 2, frame);
    quickSendEdtLst.append(edit);
    quickSendPathBtnLst.append(pathButton);
}

void MainWindow::showQuickSendRow(int row)
{
    if (row == quickSendEdtLst.size())
        addQuickSendRowWidgets(row);
    const QuickSendRow &data = quickSendRows.at(row);
    const QuickSendMode *mode = findQuickSendMode(data.opt);
    auto *nameButton = static_cast<QToolButton *>(quickSendTable->cellWidget(row, 0));
    auto *modeButton = static_cast<QToolButton *>(quickSendTable->cellWidget(row, 1));
    ElidedLineEdit *edit = quickSendEdtLst[row];
    nameButton->setText(data.cmd);
    modeButton->setText(data.opt);
    if (edit->text() != data.dat)
        edit->setText(data.dat, !edit->hasFocus()); // whole while the user edits it
    quickSendPathBtnLst[row]->setVisible(mode && mode->namesFile);
    quickSendTable->setRowHeight(row, 20);

    // Qt's table leaves cell widgets out of its accessible tree, so each cell's item carries the words
    // of the widget over it: a screen reader finds a row by its name, and hears its mode in the menu's
    // words. The items hold no display text, so nothing is painted under the widgets.
    modeButton->setAccessibleName(mode ? QString::fromLatin1(mode->label) : data.opt);
    modeButton->setAccessibleDescription(mode ? QString::fromLatin1(mode->tip) : QString());
    edit->setAccessibleName(QStringLiteral("%1 data").arg(data.cmd));
    describeCell(quickSendTable, row, 0, data.cmd, QString());
    describeCell(quickSendTable, row, 1, modeButton->accessibleName(), modeButton->accessibleDescription());
    describeCell(quickSendTable, row, 2, edit->accessibleName(), QString());
}

void MainWindow::onQuickSendOptions(int row)
{
    _quickSendOptRow = row;
    const QWidget *mode = quickSendTable->cellWidget(row, 1);
    menuSendOpt->popup(mode->mapToGlobal(QPoint(mode->width(), mode->height())));
}

void MainWindow::setQuickSendMode(const QString &code)
{
    quickSendRows[_quickSendOptRow].opt = code; // the data stays, read in the new mode at the next send
    showQuickSendRow(_quickSendOptRow);
}

void MainWindow::onQuickSendSelectFile(int row)
{
    const QString path = QFileDialog::getOpenFileName(
        defaultStyleWidget, selectFileTitle, quickSendRows.at(row).dat, QStringLiteral("All Files (*.*)"));
    if (path.isEmpty())
        return;
    quickSendRows[row].dat = path;
    showQuickSendRow(row);
}

void MainWindow::onQuickSend(int row)
{
    if (!serialport.isOpen())
        return;
    const QuickSendRow data = quickSendRows.at(row);
    _sendOrigin = quickSendTable->cellWidget(row, 2);
    try {
        switch (quickSendForm(data.opt)) {
        case QuickSendForm::Hex:
            transmitHex(data.dat);
            break;
        case QuickSendForm::Ascii:
            transmitAsc(data.dat);
            break;
        case QuickSendForm::AsciiEscaped:
            transmitAscS(data.dat);
            break;
        case QuickSendForm::HexFile:
        case QuickSendForm::AsciiFile:
        case QuickSendForm::BinaryFile:
        case QuickSendForm::Other:
            transmitFile(data.dat, data.opt);
            break;
        }
    } catch (const Failure &e) {
        KOLVANE_DIAG(e.message());
        const QWidget *mode = quickSendTable->cellWidget(row, 1);
        BalloonTip::showBalloon(QStringLiteral("Send Failed"), e.message(), mode->mapToGlobal(QPoint(30, 10)),
                                5000);
    }
}

void MainWindow::onQuickSendRightClick(int row)
{
    const QWidget *name = quickSendTable->cellWidget(row, 0);
    const QString newName =
        RenameDailog::getNewName(quickSendRows.at(row).cmd, name->mapToGlobal(QPoint(30, 10)));
    if (newName.isEmpty())
        return;
    quickSendRows[row].cmd = newName;
    showQuickSendRow(row);
    quickSendTable->resizeColumnsToContents();
}

int MainWindow::transmitFile(const QString &filepath, const QString &form)
{
    const QuickSendForm sendAs = quickSendForm(form);
    // The whole file is read before anything is shown or written.
    QByteArray bytes;
    QString text;
    if (sendAs == QuickSendForm::BinaryFile)
        bytes = readWholeFile(filepath);
    else
        text = readLocaleTextFile(filepath);

    const QString notice = QStringLiteral("sending %1 [%2]").arg(filepath, form);
    switch (sendAs) {
    case QuickSendForm::HexFile:
        try {
            bytes = string_to_hex(text);
        } catch (const Failure &) {
            appendOutput(timestamp(), notice); // announced, then refused
            throw;
        }
        break;
    case QuickSendForm::AsciiFile:
        bytes = latin1Bytes(text);
        break;
    case QuickSendForm::BinaryFile:
        break;
    case QuickSendForm::Hex:
    case QuickSendForm::Ascii:
    case QuickSendForm::AsciiEscaped:
    case QuickSendForm::Other:
        bytes.clear(); // read, announced, and nothing sent
        break;
    }
    return transmitBytearray(bytes, notice, true);
}
