// transmit/enterkey.cpp — the Enter key of the send pane.
#include "transmit/enterkey.h"

#include "transmit/sendpane.h"

#include <QKeyEvent>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>

EnterKey::EnterKey(QTextEdit *pane, const SendPane &state) : QObject(pane), _pane(pane), _state(state)
{
    pane->installEventFilter(this);
}

bool EnterKey::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto *key = static_cast<const QKeyEvent *>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return QObject::eventFilter(watched, event);
    // The text an input method is composing stands in the cursor's block until it is committed.
    const bool composing = !_pane->textCursor().block().layout()->preeditAreaText().isEmpty();
    switch (_state.enter(key->modifiers(), key->isAutoRepeat(), composing)) {
    case SendPane::Enter::Edit:
        return QObject::eventFilter(watched, event);
    case SendPane::Enter::Line:
        emit line();
        break;
    case SendPane::Enter::Press:
        emit pressed();
        break;
    case SendPane::Enter::Ignore:
        break;
    }
    return true;
}
