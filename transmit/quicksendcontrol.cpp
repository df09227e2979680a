// transmit/quicksendcontrol.cpp — the quick-send table's rows and the row its mode menu was opened for.
#include "transmit/quicksendcontrol.h"

#include <QtGlobal>

QVector<int> QuickSendControl::setRows(const QVector<QuickSendRow> &rows)
{
    Q_ASSERT(rows.size() >= _rows.size()); // rows are never removed
    QVector<int> changed;
    for (int row = 0; row < _rows.size(); ++row)
        if (rows.at(row) != _rows.at(row))
            changed.append(row);
    _rows = rows;
    return changed;
}

int QuickSendControl::setChosenMode(const QString &code)
{
    _rows[_modeRow].opt = code;
    return _modeRow;
}
