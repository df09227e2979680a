// app/tooltipname.h — a control's tooltip is also the name a screen reader says for it, so a button
// that shows only an icon is named by the words a sighted user reads on hover.
#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <QString>
#include <QWidget>

// An editable combo box names its line edit too: the keyboard focus, and so the screen reader, go there.
inline void nameAfterTip(QWidget *widget)
{
    widget->setAccessibleName(widget->toolTip());
    if (auto *combo = qobject_cast<QComboBox *>(widget); combo && combo->lineEdit())
        combo->lineEdit()->setAccessibleName(widget->toolTip());
}

// Every tooltip of a control goes through here, so a tooltip that changes with state takes its name along.
inline void setTip(QWidget *widget, const QString &tip)
{
    widget->setToolTip(tip);
    nameAfterTip(widget);
}

// Names after their tooltips the widgets under `root` that have a tooltip and no name yet.
inline void nameAfterTips(QWidget *root)
{
    for (QWidget *widget : root->findChildren<QWidget *>())
        if (widget->accessibleName().isEmpty() && !widget->toolTip().isEmpty())
            nameAfterTip(widget);
}
