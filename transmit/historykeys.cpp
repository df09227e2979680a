// transmit/historykeys.cpp — the history keys of the send pane.
#include "transmit/historykeys.h"

#include <QKeyEvent>
#include <QWidget>

namespace
{

// Ctrl with Up or Down, from the arrow keys or the keypad's.
int historyKey(const QEvent *event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return 0;
    const auto *key = static_cast<const QKeyEvent *>(event);
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::ControlModifier)
        return 0;
    return key->key() == Qt::Key_Up || key->key() == Qt::Key_Down ? key->key() : 0;
}

} // namespace

HistoryKeys::HistoryKeys(QWidget *pane) : QObject(pane)
{
    pane->installEventFilter(this);
}

bool HistoryKeys::eventFilter(QObject *watched, QEvent *event)
{
    const int key = historyKey(event);
    if (!key)
        return QObject::eventFilter(watched, event);
    // Claimed before any shortcut of the window may take it; then handled as the key press.
    event->accept();
    if (event->type() != QEvent::KeyPress)
        return true;
    if (key == Qt::Key_Up)
        emit back();
    else
        emit forward();
    return true;
}
