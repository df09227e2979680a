// transmit/sendpane.cpp — the send pane's state: what the Send button does, and when a text too long
// to keep is told.
#include "transmit/sendpane.h"

#include <QtGlobal>

SendPane::Press SendPane::press() const
{
    if (!_loopMode)
        return Press::SendOnce;
    return _loopSending ? Press::StopLoop : Press::StartLoop;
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
