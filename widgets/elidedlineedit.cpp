// widgets/elidedlineedit.cpp — the quick-send data cell.
#include "widgets/elidedlineedit.h"

#include <QFocusEvent>

ElidedLineEdit::ElidedLineEdit(const QString &text, QWidget *parent) : QLineEdit(text, parent), content(text)
{
    connect(this, &QLineEdit::textEdited, this, &ElidedLineEdit::onTextEdited);
    installEventFilter(this);
}

void ElidedLineEdit::setText(const QString &text, bool elided)
{
    content = text;
    const QString shown = elided ? fontMetrics().elidedText(content, Qt::ElideRight, width() - 4) : content;
    // Setting an unchanged display would move the cursor to the end while the user edits.
    if (QLineEdit::text() != shown)
        QLineEdit::setText(shown);
    // A text that fits again needs no tooltip; a stale one would show an old path.
    if (elided)
        setToolTip(shown != content ? content : QString());
}

void ElidedLineEdit::onTextEdited(const QString &text)
{
    content = text;
}

bool ElidedLineEdit::eventFilter(QObject *obj, QEvent *event)
{
    if (obj == this) {
        switch (event->type()) {
        case QEvent::FocusIn:
            setText(content, false);
            break;
        case QEvent::FocusOut:
            // The line edit's own context menu takes the focus only for a moment; a paste
            // from it must go into the whole text, not into the shortened one.
            setText(content, static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason);
            break;
        case QEvent::Resize:
        case QEvent::Create:
            // While the user edits, the display must stay whole: an edit of a shortened
            // display would make the ellipsis part of the text.
            setText(content, !hasFocus());
            break;
        default:
            break;
        }
    }
    return QLineEdit::eventFilter(obj, event);
}
