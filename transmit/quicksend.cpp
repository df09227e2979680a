// transmit/quicksend.cpp — the quick-send table: named rows that send hex, text, escaped text or files
// with one click, their mode menu, file chooser and rename popup.
#include "app/mainwindow.h"

#include "app/theme.h"
#include "transmit/textfile.h"
#include "persist/configpath.h"
#include "widgets/balloontip.h"
#include "widgets/elidedlineedit.h"
#include "widgets/rename_dailog.h"
#include "widgets/toolbutton.h"

#include <QFile>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QTableWidgetItem>

#include <utility>

namespace
{

const QString selectFileTitle = QStringLiteral("Select a file");

bool isFileMode(const QString &opt)
{
    return opt == QLatin1String("HF") || opt == QLatin1String("AF") || opt == QLatin1String("BF");
}

QString dataCellSheet()
{
    return QStringLiteral("QLineEdit{border:none;font-size:9pt;font-family:\"%1\";}").arg(CODE_FONT) +
           sendOptionsMenuSheet();
}

// The send options menu's entry of a mode code: its text names the mode, its status tip says what it sends.
const QAction *modeAction(const MainWindow &w, const QString &code)
{
    const std::pair<const char *, QAction * MainWindow::*> modes[] = {
        {"H", &MainWindow::actionSend_Hex},   {"A", &MainWindow::actionSend_Asc},
        {"AS", &MainWindow::actionSend_AscS}, {"HF", &MainWindow::actionSend_HF},
        {"AF", &MainWindow::actionSend_AF},   {"BF", &MainWindow::actionSend_BF}};
    for (const auto &[modeCode, action] : modes)
        if (code == QLatin1String(modeCode))
            return w.*action;
    return nullptr;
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

// Qt's table leaves cell widgets out of its accessible tree, so each cell's item carries the words of
// the widget over it: a screen reader finds a row by its name, and hears its mode in the menu's words.
// The items hold no display text, so nothing is painted under the widgets.
void nameQuickSendRow(MainWindow &w, int row)
{
    QTableWidget *table = w.quickSendTable;
    const auto *name = qobject_cast<QToolButton *>(table->cellWidget(row, 0));
    auto *mode = qobject_cast<QToolButton *>(table->cellWidget(row, 1));
    const QAction *action = modeAction(w, mode->text());
    mode->setAccessibleName(action ? action->text() : mode->text());
    mode->setAccessibleDescription(action ? action->statusTip() : QString());
    ElidedLineEdit *data = w.quickSendEdtLst[row];
    data->setAccessibleName(QStringLiteral("%1 data").arg(name->text()));
    describeCell(table, row, 0, name->text(), QString());
    describeCell(table, row, 1, mode->accessibleName(), mode->accessibleDescription());
    describeCell(table, row, 2, data->accessibleName(), QString());
}

} // namespace

void MainWindow::initQuickSend()
{
    quickSendTable->setRowCount(50);
    quickSendTable->setColumnCount(3);
    for (int row = 0; row < 50; ++row)
        initQuickSendButton(row, QString::number(row + 1));
    const QString path = get_config_path(QStringLiteral("QuickSend.csv"));
    if (QFile::exists(path))
        loadQuickSend(path);
    quickSendTable->resizeColumnsToContents();
}

void MainWindow::initQuickSendButton(int row, const QString &cmd, const QString &opt, const QString &dat)
{
    if (auto *name = qobject_cast<QToolButton *>(quickSendTable->cellWidget(row, 0))) {
        name->setText(cmd);
    } else {
        auto *button = new ToolButton(quickSendTable);
        button->setText(cmd);
        button->setCursor(Qt::PointingHandCursor);
        connect(button, &ToolButton::clicked, this, [this, row] { onQuickSend(row); });
        connect(button, &ToolButton::rightClicked, this, [this, row] { onQuickSendRightClick(row); });
        quickSendTable->setCellWidget(row, 0, button);
    }

    if (auto *mode = qobject_cast<QToolButton *>(quickSendTable->cellWidget(row, 1))) {
        mode->setText(opt);
    } else {
        auto *button = new QToolButton(quickSendTable);
        button->setText(opt);
        button->setCursor(Qt::PointingHandCursor);
        connect(button, &QToolButton::clicked, this, [this, row] { onQuickSendOptions(row); });
        quickSendTable->setCellWidget(row, 1, button);
    }

    if (row < quickSendEdtLst.size() && quickSendEdtLst[row]) {
        quickSendEdtLst[row]->setText(dat);
    } else {
        auto *frame = new QFrame(quickSendTable);
        auto *layout = new QHBoxLayout(frame);
        layout->setSpacing(0);
        layout->setContentsMargins(0, 0, 1, 0);
        auto *edit = new ElidedLineEdit(dat, frame);
        edit->setStyleSheet(dataCellSheet());
        auto *pathButton = new QPushButton(QStringLiteral("..."), frame);
        pathButton->setFixedSize(17, 17);
        pathButton->setAccessibleName(selectFileTitle);
        connect(pathButton, &QPushButton::clicked, this, [this, row] { onQuickSendSelectFile(row); });
        layout->addWidget(edit);
        layout->addWidget(pathButton);
        quickSendTable->setCellWidget(row, 2, frame);
        while (quickSendEdtLst.size() <= row) {
            quickSendEdtLst.append(nullptr);
            quickSendPathBtnLst.append(nullptr);
        }
        quickSendEdtLst[row] = edit;
        quickSendPathBtnLst[row] = pathButton;
    }
    quickSendPathBtnLst[row]->setVisible(isFileMode(opt));
    quickSendTable->setRowHeight(row, 20);
    nameQuickSendRow(*this, row);
}

void MainWindow::onQuickSendOptions(int row)
{
    _quickSendOptRow = row;
    const QWidget *mode = quickSendTable->cellWidget(row, 1);
    menuSendOpt->popup(mode->mapToGlobal(QPoint(mode->width(), mode->height())));
}

void MainWindow::setQuickSendMode(const QString &code)
{
    if (auto *mode = qobject_cast<QToolButton *>(quickSendTable->cellWidget(_quickSendOptRow, 1)))
        mode->setText(code);
    quickSendPathBtnLst[_quickSendOptRow]->setVisible(isFileMode(code));
    nameQuickSendRow(*this, _quickSendOptRow);
}

void MainWindow::onSetSendHex()
{
    setQuickSendMode(QStringLiteral("H"));
}

void MainWindow::onSetSendAsc()
{
    setQuickSendMode(QStringLiteral("A"));
}

void MainWindow::onSetSendAscS()
{
    setQuickSendMode(QStringLiteral("AS"));
}

void MainWindow::onSetSendHF()
{
    setQuickSendMode(QStringLiteral("HF"));
}

void MainWindow::onSetSendAF()
{
    setQuickSendMode(QStringLiteral("AF"));
}

void MainWindow::onSetSendBF()
{
    setQuickSendMode(QStringLiteral("BF"));
}

void MainWindow::onQuickSendSelectFile(int row)
{
    const QString path = QFileDialog::getOpenFileName(
        defaultStyleWidget, selectFileTitle, quickSendEdtLst[row]->text(), QStringLiteral("All Files (*.*)"));
    if (!path.isEmpty())
        quickSendEdtLst[row]->setText(path);
}

void MainWindow::onQuickSend(int row)
{
    if (!serialport.isOpen())
        return;
    const QString data = quickSendEdtLst[row]->text();
    auto *mode = qobject_cast<QToolButton *>(quickSendTable->cellWidget(row, 1));
    const QString opt = mode->text();
    try {
        if (opt == QLatin1String("H"))
            transmitHex(data);
        else if (opt == QLatin1String("A"))
            transmitAsc(data);
        else if (opt == QLatin1String("AS"))
            transmitAscS(data);
        else
            transmitFile(data, opt);
    } catch (const Failure &e) {
        KOLVANE_DIAG(e.message());
        BalloonTip::showBalloon(QStringLiteral("Send Failed"), e.message(), mode->mapToGlobal(QPoint(30, 10)),
                                5000);
    }
}

void MainWindow::onQuickSendRightClick(int row)
{
    auto *name = qobject_cast<QToolButton *>(quickSendTable->cellWidget(row, 0));
    const QString newName = RenameDailog::getNewName(name->text(), name->mapToGlobal(QPoint(30, 10)));
    if (!newName.isEmpty()) {
        name->setText(newName);
        nameQuickSendRow(*this, row);
        quickSendTable->resizeColumnsToContents();
    }
}

int MainWindow::transmitFile(const QString &filepath, const QString &form)
{
    // The whole file is read before anything is shown or written.
    QByteArray bytes;
    QString text;
    if (form == QLatin1String("BF"))
        bytes = readWholeFile(filepath);
    else
        text = readLocaleTextFile(filepath);

    appendOutput(timestamp(), QStringLiteral("sending %1 [%2]").arg(filepath, form));
    repaint(); // the notice is on screen before the transfer holds the GUI thread

    int count = 0;
    if (form == QLatin1String("HF"))
        count = transmitHex(text, false);
    else if (form == QLatin1String("AF"))
        count = transmitAsc(text, false);
    else if (form == QLatin1String("BF"))
        count = transmitBytearray(bytes);
    appendOutput(timestamp(), QStringLiteral("%1 bytes sent").arg(count));
    return count;
}
