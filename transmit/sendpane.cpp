// transmit/sendpane.cpp — the send pane's state: what the Send button and Enter do, the text a send
// puts on the wire, and when a text too long to keep is told.
#include "transmit/sendpane.h"

#include <QtGlobal>

SendPane::Press SendPane::press() const
{
    if (!_loopMode)
        return Press::SendOnce;
    return _loopSending ? Press::StopLoop : Press::StartLoop;
}

QString SendPane::sentText(const QString &text) const
{
    return text.isEmpty() ? lineEndingText(_lineEnding) : withLineEnding(text, _lineEnding);
}

SendPane::Enter SendPane::enter(Qt::KeyboardModifiers modifiers, bool autoRepeat, bool composing) const
{
    if (!_enterSends || composing || (modifiers & ~Qt::KeypadModifier) != Qt::NoModifier)
        return Enter::Edit;
    if (press() == Press::SendOnce)
        return Enter::Line;
    return autoRepeat ? Enter::Ignore : Enter::Press;
}

QString SendPane::keys() const
{
    const QString history = QStringLiteral("Ctrl+Up and Ctrl+Down bring back earlier sends");
    return _enterSends ? QStringLiteral("Enter sends, Shift+Enter starts a new line. ") + history : history;
}

void SendPane::setLoopMode(bool on)
{
    Q_ASSERT(on || !_loopSending);
    _loopMode = on;
}

bool SendPane::setTextPastStoredMax(bool past)
{
    const bool tell = past && !_textPastStoredMax;
    _textPastStoredMax = past;
    return tell;
}
