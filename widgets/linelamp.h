// widgets/linelamp.h — one input line of the port shown as a lamp with its name on it. It takes the
// keyboard focus so a screen reader reaches it, and its accessible description says "on" or "off".
#pragma once

#include <QLabel>

class LineLamp : public QLabel
{
    Q_OBJECT
    Q_PROPERTY(bool on READ isOn)
public:
    // `name` as on the lamp ("CTS"), `meaning` for the tooltip ("Clear To Send").
    LineLamp(const QString &name, const QString &meaning, QWidget *parent = nullptr);

    void setOn(bool on);
    bool isOn() const { return _on; }

private:
    bool _on = false;
};
