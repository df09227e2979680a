// transmit/quicksend.cpp — the quick-send table: named rows that send hex, text, escaped text or files
// with one click, their mode menu, file chooser and rename popup. The rows live in the table's control
// (transmit/quicksendcontrol.h); the widgets show them, and every edit made through a widget goes back
// into the rows.
#include "app/mainwindow.h"

#include "app/theme.h"
#include "transmit/filesource.h"
#include "transmit/quicksendcells.h"
#include "transmit/quicksendrows.h"
#include "transmit/sendqueue.h"
#include "widgets/balloontip.h"
#include "widgets/elidedlineedit.h"
#include "widgets/rename_dailog.h"

#include <QFileDialog>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>

#include <utility>

namespace
{

// Fills the quick-send table and turns clicks in its rows into edits and sends. initQuickSend
// connects the row widgets' signals to the handlers here; those that change a name, mode or path
// write to _quickSend first and then call showQuickSendRow, so the table follows the data. A send
// picks its transmit function by the row's mode and reports a failure in a balloon at that row.
QString dataCellSheet()
{
    return QStringLiteral("QLineEdit{border:none;font-size:9pt;font-family:\"%1\";}")
               .arg(themeFamily(CODE_FONT, FontNeed::FixedPitch)) +
           sendOptionsMenuSheet();
}

} // namespace

void MainWindow::initQuickSend()
{
    quickSendTable->setColumnCount(3);
    quickSendTable->verticalHeader()->setDefaultSectionSize(20);
    // The widgets keep a reference to the vector passed here, not a copy, so they read later edits
    // straight from the rows.
    auto *widgets = new QuickSendRowWidgets(_quickSend.rows(), dataCellSheet(), quickSendTable);
    quickSendTable->setItemDelegate(new QuickSendDelegate(widgets, quickSendTable));
    connect(widgets, &QuickSendRowWidgets::sendClicked, this, &MainWindow::onQuickSend);
    connect(widgets, &QuickSendRowWidgets::renameClicked, this, &MainWindow::onQuickSendRightClick);
    connect(widgets, &QuickSendRowWidgets::modeClicked, this, &MainWindow::onQuickSendOptions);
    connect(widgets, &QuickSendRowWidgets::fileClicked, this, &MainWindow::onQuickSendSelectFile);
    // No showQuickSendRow here: the edit came from the widget, which already shows the text.
    connect(widgets, &QuickSendRowWidgets::dataEdited, this,
            [this](int row, const QString &text) { _quickSend.setData(row, text); });
    setQuickSendRows(defaultQuickSendRows());
    // Comes after the default rows are set, because the widths are taken from the contents.
    quickSendTable->resizeColumnsToContents();
}

void MainWindow::initQuickSendButton(int row, const QString &cmd, const QString &opt, const QString &dat)
{
    _quickSend.setRow(row, {cmd, opt, dat});
    showQuickSendRow(row);
}

void MainWindow::setQuickSendRows(const QVector<QuickSendRow> &rows)
{
    // Read before setRows replaces the rows: it is the index of the first row that still needs
    // cells. Going from 3 rows to 5 gives cells to rows 3 and 4; going from 5 to 3 adds none, and
    // setRowCount drops the surplus.
    const int before = _quickSend.rows().size();
    const QVector<int> changed = _quickSend.setRows(rows);
    quickSendTable->setRowCount(rows.size());
    addQuickSendCells(quickSendTable, _quickSend.rows(), before);
    for (const int row : changed)
        showQuickSendRow(row);
}

void MainWindow::showQuickSendRow(int row)
{
    quickSendTable->rowChanged(row);
}

ElidedLineEdit *MainWindow::quickSendEdit(int row)
{
    return QuickSendRowWidgets::dataCell(quickSendTable->cellWidget(row, 2));
}

QPushButton *MainWindow::quickSendPathButton(int row)
{
    return QuickSendRowWidgets::fileButton(quickSendTable->cellWidget(row, 2));
}

void MainWindow::onQuickSendOptions(int row)
{
    // The menu's choice arrives later in setQuickSendMode without a row number, so the row is
    // noted before the menu opens; popup returns without waiting for a choice.
    _quickSend.chooseModeFor(row);
    const QWidget *mode = quickSendTable->cellWidget(row, 1);
    menuSendOpt->popup(mode->mapToGlobal(QPoint(mode->width(), mode->height())));
}

void MainWindow::setQuickSendMode(const QString &code)
{
    showQuickSendRow(_quickSend.setChosenMode(code));
}

void MainWindow::onQuickSendSelectFile(int row)
{
    const QString path = QFileDialog::getOpenFileName(
        defaultStyleWidget, selectFileTitle(), _quickSend.row(row).dat, QStringLiteral("All Files (*.*)"));
    // A cancelled chooser returns an empty path, and the row keeps its data.
    if (path.isEmpty())
        return;
    _quickSend.setData(row, path);
    showQuickSendRow(row);
}

void MainWindow::onQuickSend(int row)
{
    if (!_link.isOpen())
        return;
    // A copy, so the send uses the row as it was at the click.
    const QuickSendRow data = _quickSend.row(row);
    // Set before the transmit calls, since transmitFile adds to the queue before it returns.
    _sendQueue->setOrigin(quickSendTable->cellWidget(row, 2));
    try {
        switch (quickSendForm(data.opt)) {
        case QuickSendForm::Hex:
            transmitHex(data.dat);
            break;
        case QuickSendForm::Ascii:
            // The ending is applied at send time and never stored in the row: "AT" with CRLF is
            // passed on as "AT\r\n".
            transmitAsc(withLineEnding(data.dat, _sendPane.lineEnding()));
            break;
        case QuickSendForm::AsciiEscaped:
            transmitAscS(
                withLineEnding(data.dat, _sendPane.lineEnding())); // an escaped line break stays as written
            break;
        case QuickSendForm::HexFile:
        case QuickSendForm::AsciiFile:
        case QuickSendForm::BinaryFile:
        // An unrecognised mode also takes the file path, where openFileSource checks that the file
        // decodes and sends nothing from it.
        case QuickSendForm::Other:
            transmitFile(data.dat, data.opt);
            break;
        }
    } catch (const Failure &e) {
        KOLVANE_DIAG(e.message());
        const QWidget *mode = quickSendTable->cellWidget(row, 1);
        BalloonTip::showBalloon(QStringLiteral("Send Failed"), e.message(),
                                mode->mapToGlobal(QPoint(30, 10)));
    }
}

void MainWindow::onQuickSendRightClick(int row)
{
    const QWidget *name = quickSendTable->cellWidget(row, 0);
    const QString newName =
        RenameDailog::getNewName(_quickSend.row(row).cmd, name->mapToGlobal(QPoint(30, 10)));
    if (newName.isEmpty())
        return;
    _quickSend.setName(row, newName);
    showQuickSendRow(row);
    // The new name may be longer or shorter than the old one, so the columns are fitted again.
    quickSendTable->resizeColumnsToContents();
}

// The file is opened here, so one that cannot be sent is refused before anything is shown; it is read
// on the writer's thread as its pieces go out.
void MainWindow::transmitFile(const QString &filepath, const QString &form)
{
    if (!_link.isOpen())
        return;
    refuseDuringTransfer();
    PendingSend send;
    // A failure here throws before add is reached, so a refused file leaves nothing in the queue.
    send.file = openFileSource(filepath, quickSendForm(form));
    send.echo = QStringLiteral("sending %1 [%2]").arg(filepath, form);
    send.fileNotice = true;
    _sendQueue->add(std::move(send));
}
