// log/pane/logedit.h — the log pane's text edit: a copy gives HEX+ASCII rows their indent back.
#pragma once

#include <QTextEdit>

class LogEdit : public QTextEdit
{
    Q_OBJECT
public:
    using QTextEdit::QTextEdit;

protected:
    QMimeData *createMimeDataFromSelection() const override;
};
