// widgets/combo.h — the port selector: tells before its list opens, so the list can be refilled.
#pragma once

#include <QComboBox>

class Combo : public QComboBox
{
    Q_OBJECT
public:
    explicit Combo(QWidget *parent = nullptr);
    // The edit text, whether or not a list item has it.
    void setCurrentText(const QString &text);

signals:
    void listShowEntered();

protected:
    void mousePressEvent(QMouseEvent *event) override;
};
