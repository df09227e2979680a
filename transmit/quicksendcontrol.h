// transmit/quicksendcontrol.h — the quick-send table's state, without a widget: its rows, which only
// grow, and the row whose send options menu was opened, which the menu's entry sets the mode of.
#pragma once

#include "transmit/quicksendrows.h"

#include <QVector>

class QuickSendControl
{
public:
    // The same vector for the control's life: the table's cells read their row's words from it.
    const QVector<QuickSendRow> &rows() const { return _rows; }
    const QuickSendRow &row(int row) const { return _rows.at(row); }

    // Takes `rows`, never fewer than there are. Returns the earlier rows that changed; the rest are new.
    QVector<int> setRows(const QVector<QuickSendRow> &rows);
    void setRow(int row, const QuickSendRow &data) { _rows[row] = data; }
    void setName(int row, const QString &name) { _rows[row].cmd = name; }
    void setData(int row, const QString &data) { _rows[row].dat = data; }

    // The menu was opened from the row's mode button.
    void chooseModeFor(int row) { _modeRow = row; }
    // The entry chosen in that menu: the row's mode, its data kept and read in the new mode at the
    // next send. Returns the row.
    int setChosenMode(const QString &code);

private:
    QVector<QuickSendRow> _rows;
    int _modeRow = 0;
};
