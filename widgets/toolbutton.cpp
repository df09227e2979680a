// widgets/toolbutton.cpp — the quick-send name button.
#include "widgets/toolbutton.h"

#include <QMouseEvent>

void ToolButton::mousePressEvent(QMouseEvent *event)
{
    // On the press, not the release: the rename popup opens while the button is still held.
    if (event->button() == Qt::RightButton)
        emit rightClicked();
    QToolButton::mousePressEvent(event);
}
