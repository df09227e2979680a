// widgets/combo.cpp — the port selector.
#include "widgets/combo.h"

Combo::Combo(QWidget *parent) : QComboBox(parent)
{
    setEditable(true);
}

void Combo::setCurrentText(const QString &text)
{
    // A port typed by hand need not be in the list, so the edit text is set directly.
    setEditText(text);
}

void Combo::mousePressEvent(QMouseEvent *event)
{
    // Emitted before the base handling so the list is refilled before it opens.
    emit listShowEntered();
    QComboBox::mousePressEvent(event);
}
