// transmit/quicksendcells.cpp — the quick-send table's cells: items for a screen reader, and the pooled
// widgets of the rows in view.
#include "transmit/quicksendcells.h"

#include "widgets/elidedlineedit.h"
#include "widgets/toolbutton.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTableWidget>

namespace
{

// Each cell has an item that answers for accessibility and, while its row is in view, a widget
// lent by a pool. The delegate takes a widget when the view opens an editor, fills it with the
// row's data, and gives it back when the editor closes. Filling records the row in _row, and the
// widget's signals look it up there when they fire, so a reused widget reports its current row.
// Items and widgets read one shared vector of rows by reference, which must outlive them. The
// column numbers also index the pools.
enum Column { NameColumn, ModeColumn, DataColumn };

// Code "H" gives "HEX"; a code that is not in the table is returned as it stands, so the cell
// still has a name.
QString modeName(const QuickSendRow &row)
{
    const QuickSendMode *mode = findQuickSendMode(row.opt);
    return mode ? QString::fromLatin1(mode->label) : row.opt;
}

QString modeDescription(const QuickSendRow &row)
{
    const QuickSendMode *mode = findQuickSendMode(row.opt);
    return mode ? QString::fromLatin1(mode->tip) : QString();
}

// A row named "1" gives "1 data", which ties the field to its row when it is read aloud.
QString dataName(const QuickSendRow &row)
{
    return QStringLiteral("%1 data").arg(row.cmd);
}

} // namespace

QString selectFileTitle()
{
    return QStringLiteral("Select a file");
}

// The row number is fixed for the item's life, so it stays right only as long as rows are neither
// removed nor reordered.
QuickSendCell::QuickSendCell(const QVector<QuickSendRow> &rows, int row, int column)
    : _rows(rows), _row(row), _column(column)
{
}

// Nothing is cached: a changed row is answered correctly at the next request without touching the
// item.
QVariant QuickSendCell::data(int role) const
{
    const QuickSendRow &row = _rows.at(_row);
    if (role == Qt::AccessibleTextRole) {
        switch (_column) {
        case NameColumn:
            return row.cmd;
        case ModeColumn:
            return modeName(row);
        default:
            return dataName(row);
        }
    }
    if (role == Qt::AccessibleDescriptionRole)
        return _column == ModeColumn ? modeDescription(row) : QString();
    return QTableWidgetItem::data(role);
}

// The table must have its rows and columns before this call, since the column count is read from
// it and items are placed by position. It takes ownership of the items.
void addQuickSendCells(QTableWidget *table, const QVector<QuickSendRow> &rows, int first)
{
    for (int row = first; row < rows.size(); ++row)
        for (int column = 0; column < table->columnCount(); ++column)
            table->setItem(row, column, new QuickSendCell(rows, row, column));
}

QuickSendRowWidgets::QuickSendRowWidgets(const QVector<QuickSendRow> &rows, const QString &dataCellSheet,
                                         QObject *parent)
    : QObject(parent), _rows(rows), _dataCellSheet(dataCellSheet)
{
}

// The parent matters only for a newly created widget. A pooled one keeps the parent it has, and
// its contents are not set until fill().
QWidget *QuickSendRowWidgets::take(int column, QWidget *parent)
{
    if (_spare[column].isEmpty())
        return create(column, parent);
    return _spare[column].takeLast();
}

void QuickSendRowWidgets::giveBack(QWidget *widget, int column)
{
    if (column == DataColumn) {
        // Empty and with no undo steps, so the next row it shows cannot undo into this row's text.
        ElidedLineEdit *edit = dataCell(widget);
        edit->setText(QString(), false);
        // The qualified call reaches QLineEdit's own setText, which clears the undo history.
        edit->QLineEdit::setText(QString());
    }
    // The widget leaves _row before it joins the pool, so the hash lists just the widgets that are
    // lent out.
    _row.remove(widget);
    _spare[column].append(widget);
}

// Connections are made once per widget and serve every row it later shows. A widget must be filled
// before its signals are meaningful, because a missing entry in _row reads as row 0.
QWidget *QuickSendRowWidgets::create(int column, QWidget *parent)
{
    switch (column) {
    case NameColumn: {
        auto *name = new ToolButton(parent);
        name->setCursor(Qt::PointingHandCursor);
        connect(name, &ToolButton::clicked, this, [this, name] { emit sendClicked(_row.value(name)); });
        connect(name, &ToolButton::rightClicked, this,
                [this, name] { emit renameClicked(_row.value(name)); });
        return name;
    }
    case ModeColumn: {
        auto *mode = new QToolButton(parent);
        mode->setCursor(Qt::PointingHandCursor);
        connect(mode, &QToolButton::clicked, this, [this, mode] { emit modeClicked(_row.value(mode)); });
        return mode;
    }
    default: {
        // The frame is the widget that take() returns and fill() records, so both children look up
        // their row by the frame and not by themselves.
        auto *frame = new QFrame(parent);
        auto *layout = new QHBoxLayout(frame);
        layout->setSpacing(0);
        layout->setContentsMargins(0, 0, 1, 0);
        auto *edit = new ElidedLineEdit(QString(), frame);
        edit->setStyleSheet(_dataCellSheet);
        // textEdited fires for the user's edits but not for setText, so filling or clearing the
        // cell does not write back into the rows.
        connect(edit, &QLineEdit::textEdited, this,
                [this, frame, edit] { emit dataEdited(_row.value(frame), edit->text()); });
        auto *pathButton = new QPushButton(QStringLiteral("..."), frame);
        pathButton->setFixedSize(17, 17);
        pathButton->setAccessibleName(selectFileTitle());
        connect(pathButton, &QPushButton::clicked, this,
                [this, frame] { emit fileClicked(_row.value(frame)); });
        layout->addWidget(edit);
        layout->addWidget(pathButton);
        return frame;
    }
    }
}

void QuickSendRowWidgets::fill(QWidget *widget, int row, int column)
{
    // Recording again replaces the earlier row, so a refresh of an open widget and a first fill
    // work alike.
    _row.insert(widget, row);
    const QuickSendRow &data = _rows.at(row);
    switch (column) {
    case NameColumn:
        static_cast<QToolButton *>(widget)->setText(data.cmd);
        break;
    case ModeColumn:
        // The button has room for the short code, such as "AS"; the full label and tip go to the
        // screen reader.
        static_cast<QToolButton *>(widget)->setText(data.opt);
        widget->setAccessibleName(modeName(data));
        widget->setAccessibleDescription(modeDescription(data));
        break;
    default: {
        ElidedLineEdit *edit = dataCell(widget);
        // Typed text reaches the row through dataEdited, so a refresh finds it equal and leaves
        // the field alone.
        if (edit->text() != data.dat)
            edit->setText(data.dat, !edit->hasFocus()); // whole while the user edits it
        edit->setAccessibleName(dataName(data));
        const QuickSendMode *mode = findQuickSendMode(data.opt);
        // Shown for HF, AF and BF; an unknown code hides it, like the modes that hold typed data.
        fileButton(widget)->setVisible(mode && mode->namesFile);
        break;
    }
    }
}

// Borrows a widget, fills it as if the row were in view, and returns it, so measuring many rows in
// turn needs at most one extra widget per column.
int QuickSendRowWidgets::widthFor(int row, int column, QWidget *parent)
{
    QWidget *widget = take(column, parent);
    fill(widget, row, column);
    const int width = widget->sizeHint().width();
    giveBack(widget, column);
    return width;
}

// A search by type is enough because create() puts exactly one such field in the frame; a second
// one would make the result ambiguous.
ElidedLineEdit *QuickSendRowWidgets::dataCell(QWidget *frame)
{
    return frame->findChild<ElidedLineEdit *>();
}

QPushButton *QuickSendRowWidgets::fileButton(QWidget *frame)
{
    return frame->findChild<QPushButton *>();
}

// The delegate does not own the pool, which has to live as long as the delegate is in use.
QuickSendDelegate::QuickSendDelegate(QuickSendRowWidgets *widgets, QObject *parent)
    : QStyledItemDelegate(parent), _widgets(widgets)
{
}

// Only the column decides which widget is lent; the row is set afterwards by setEditorData.
QWidget *QuickSendDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                         const QModelIndex &index) const
{
    return _widgets->take(index.column(), parent);
}

// Replaces the default, which would delete the editor. The index must carry the column the widget
// was created for, or it would land in the wrong pool.
void QuickSendDelegate::destroyEditor(QWidget *editor, const QModelIndex &index) const
{
    _widgets->giveBack(editor, index.column());
}

// The view calls this on opening an editor and again when the cell's data changes, which is how an
// edited row reaches its open widgets.
void QuickSendDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    _widgets->fill(editor, index.row(), index.column());
}

void QuickSendDelegate::setModelData(QWidget *, QAbstractItemModel *, const QModelIndex &) const
{
}

QSize QuickSendDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // A row out of view has no widgets, yet the columns are sized to what they would show.
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // The data column keeps the base size, so long text does not stretch it. The others take the
    // larger of both widths. Without a widget in the option there is no viewport to create in, so
    // nothing is measured.
    if (index.column() != DataColumn && option.widget)
        size.setWidth(
            qMax(size.width(),
                 _widgets->widthFor(index.row(), index.column(),
                                    static_cast<const QAbstractItemView *>(option.widget)->viewport())));
    return size;
}

bool QuickSendDelegate::eventFilter(QObject *, QEvent *)
{
    return false;
}
