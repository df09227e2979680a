// widgets/linelamp.cpp — an input line's lamp.
#include "widgets/linelamp.h"
#include "app/tooltipname.h"

#include <QStyle>

LineLamp::LineLamp(const QString &name, const QString &meaning, QWidget *parent) : QLabel(name, parent)
{
    setAlignment(Qt::AlignCenter);
    setFocusPolicy(Qt::TabFocus);
    setToolTip(QStringLiteral("%1 (%2)").arg(name, meaning));
    setAccessibleName(name);
    setAccessibleDescription(QStringLiteral("off"));
}

void LineLamp::setOn(bool on)
{
    if (on == _on)
        return;
    _on = on;
    setAccessibleDescription(on ? QStringLiteral("on") : QStringLiteral("off"));
    // The sheet picks the colour by the property: it is read again only on a new polish.
    style()->unpolish(this);
    style()->polish(this);
}
