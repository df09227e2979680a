// widgets/tablewidget.cpp — the quick-send table.
#include "widgets/tablewidget.h"

#include <QApplication>
#include <QMouseEvent>

QWidget *TableWidget::cellWidget(int row, int column)
{
    if (row >= 0 && row < rowCount() && !_openRows.contains(row))
        openRow(row);
    return QTableWidget::cellWidget(row, column);
}

void TableWidget::rowChanged(int row)
{
    dataChanged(model()->index(row, 0), model()->index(row, columnCount() - 1));
}

void TableWidget::mouseMoveEvent(QMouseEvent *event)
{
    // The rows hold buttons and line edits: a drag over them must neither select cells nor
    // reach the window, whose move handling would take it for a resize at the edge.
    event->accept();
}

void TableWidget::scrollContentsBy(int dx, int dy)
{
    QTableWidget::scrollContentsBy(dx, dy);
    openRowsInView();
}

void TableWidget::updateGeometries()
{
    QTableWidget::updateGeometries();
    openRowsInView();
}

void TableWidget::showEvent(QShowEvent *event)
{
    QTableWidget::showEvent(event);
    openRowsInView();
}

void TableWidget::openRow(int row)
{
    for (int column = 0; column < columnCount(); ++column) {
        const QModelIndex index = model()->index(row, column);
        QAbstractItemView::openPersistentEditor(index);
        // As for a widget set into a cell: its focus makes its cell the current one, so the keys
        // that move between cells start from there.
        if (QWidget *editor = indexWidget(index))
            editor->installEventFilter(this);
    }
    _openRows.insert(row);
}

void TableWidget::closeRow(int row)
{
    for (int column = 0; column < columnCount(); ++column)
        QAbstractItemView::closePersistentEditor(model()->index(row, column));
    _openRows.remove(row);
}

bool TableWidget::holdsFocus(int row) const
{
    const QWidget *focus = QApplication::focusWidget();
    for (int column = 0; focus && column < columnCount(); ++column) {
        const QWidget *editor = indexWidget(model()->index(row, column));
        if (editor && (editor == focus || editor->isAncestorOf(focus)))
            return true;
    }
    return false;
}

void TableWidget::openRowsInView()
{
    if (!isVisible())
        return;
    const int first = rowAt(0);
    int last = rowAt(viewport()->height() - 1);
    if (last < 0)
        last = rowCount() - 1;
    const QSet<int> open = _openRows;
    for (int row : open)
        if ((first < 0 || row < first || row > last) && !holdsFocus(row))
            closeRow(row);
    for (int row = first; first >= 0 && row <= last; ++row)
        if (!_openRows.contains(row))
            openRow(row);
}
