// widgets/tablewidget.h — the quick-send table; it swallows mouse moves so no drag selection starts.
#pragma once

#include <QTableWidget>

class TableWidget : public QTableWidget
{
    Q_OBJECT
public:
    using QTableWidget::QTableWidget;

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
};
