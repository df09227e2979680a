// widgets/linespanel.h — the Lines panel: toggles for the output lines DTR and RTS, lamps for the input
// lines CTS, DSR, DCD and RI, and a break of a chosen duration. It shows a LinesView and reports what
// the user does; the window decides.
#pragma once

#include "serial/linescontrol.h"

#include <QWidget>

class LineLamp;
class QLabel;
class QPushButton;
class QSpinBox;

class LinesPanel : public QWidget
{
    Q_OBJECT
public:
    static const int BREAK_MS_DEFAULT = 250;
    static const int BREAK_MS_MIN = 10;
    static const int BREAK_MS_MAX = 5000;

    explicit LinesPanel(QWidget *parent = nullptr);

    void showView(const LinesView &view);
    int breakMs() const;
    void setBreakMs(int ms); // held to the bounds

    QPushButton *btnDtr;
    QPushButton *btnRts;
    LineLamp *lampCts;
    LineLamp *lampDsr;
    LineLamp *lampDcd;
    LineLamp *lampRi;
    QSpinBox *spnBreak;
    QPushButton *btnBreak;
    QLabel *lblNote;

signals:
    void dtrClicked(bool on);
    void rtsClicked(bool on);
    void breakClicked();
};
