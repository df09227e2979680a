// widgets/tablewidget.h — the quick-send table. It swallows mouse moves so no drag selection starts.
// The widgets over its cells are its delegate's editors, kept open for the rows in view only (and for
// a row whose widget holds the keyboard focus), so a table of many rows holds a screenful of widgets.
#pragma once

#include <QSet>
#include <QTableWidget>

class TableWidget : public QTableWidget
{
    Q_OBJECT
public:
    using QTableWidget::QTableWidget;

    // The widget over the cell. A row without widgets gets them first, so a row out of view answers too;
    // it keeps them until the view next moves while shown.
    QWidget *cellWidget(int row, int column);
    // The row's data changed: its widgets show the new data, and a screen reader is told.
    void rowChanged(int row);

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void updateGeometries() override;
    void showEvent(QShowEvent *event) override;

private:
    void openRow(int row);
    void closeRow(int row);
    bool holdsFocus(int row) const;
    void openRowsInView();

    QSet<int> _openRows;
};
