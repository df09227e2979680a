// log/pane/logedit.cpp
#include "log/pane/logedit.h"
#include "log/engine/rowindent.h"
#include "log/pane/savedlog.h"

#include <QMimeData>
#include <QTextCursor>

// Rows given back their indent are plain text only: a selection without them copies as Qt copies it.
QMimeData *LogEdit::createMimeDataFromSelection() const
{
    const QTextCursor selection = textCursor();
    const QString raw = selection.selectedText();
    const QString text = withRowIndents(document(), raw, selection.selectionStart());
    if (text.size() == raw.size())
        return QTextEdit::createMimeDataFromSelection();
    auto *data = new QMimeData;
    data->setText(QString::fromUtf8(savedLogBytes(text)));
    return data;
}
