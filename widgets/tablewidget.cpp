// widgets/tablewidget.cpp — the quick-send table.
#include "widgets/tablewidget.h"

#include <QMouseEvent>

void TableWidget::mouseMoveEvent(QMouseEvent *event)
{
    // The rows hold buttons and line edits: a drag over them must neither select cells nor
    // reach the window, whose move handling would take it for a resize at the edge.
    event->accept();
}
