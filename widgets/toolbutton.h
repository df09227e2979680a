// widgets/toolbutton.h — a tool button that also reports right presses (the quick-send name buttons).
#pragma once

#include <QToolButton>

class ToolButton : public QToolButton
{
    Q_OBJECT
public:
    using QToolButton::QToolButton;

signals:
    void rightClicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
};
