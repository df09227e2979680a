// terminal/terminalcontrol.h — the Terminal view's state, without a widget: the screen the received bytes
// drive, what the screen answers the device, the lines that leave its top for the log, the bytes a key
// or a paste sends, and the options (local echo, what Backspace sends).
#pragma once

#include "terminal/terminalscreen.h"
#include "transmit/lineending.h"

#include <QByteArray>
#include <QString>

#include <vector>

class TerminalControl
{
public:
    // Received bytes: the screen follows them.
    void receive(const QByteArray &bytes);
    // What the screen answered (cursor reports, device attributes), to be written to the device.
    QByteArray takeReplies();
    // The lines that left the top of the screen since the last take, each ended by "\n"; plain text.
    QString takeHistory();
    // Whether the device rang the bell since the last take.
    bool takeBell() { return _screen.takeBell(); }
    // The rows changed since the last take.
    std::vector<int> takeDirtyRows();
    // Room for this many cells; each at least 1.
    void resize(int cols, int rows);
    // The main screen's lines down to the last one written leave as history, a wrapped line whole and
    // in its place (the log gets them before the view is left), and the terminal starts anew: empty,
    // its modes reset, its size kept. What a full-screen program shows on the alternate screen makes
    // none.
    void flushScreen();

    // The bytes a key sends; with local echo on, the screen shows them too.
    QByteArray typed(int key, Qt::KeyboardModifiers modifiers, const QString &text, LineEnding enter);
    // The bytes a paste sends, bracketed when the device asked for it.
    QByteArray pasted(const QString &text) const;

    bool localEcho() const { return _localEcho; }
    void setLocalEcho(bool on) { _localEcho = on; }
    bool backspaceCtrlH() const { return _backspaceCtrlH; }
    void setBackspaceCtrlH(bool on) { _backspaceCtrlH = on; }

    // While on, the pane shows the log's lines (the history) instead of the screen.
    bool historyShown() const { return _historyShown; }
    void setHistoryShown(bool on) { _historyShown = on; }

    const TerminalScreen &screen() const { return _screen; }
    // The cells from (fromRow, fromCol) up to (toRow, toCol), that one left out, in reading order: rows
    // after the first begin at the left edge, and each row but the last ends without its trailing
    // blanks and with "\n".
    QString text(int fromRow, int fromCol, int toRow, int toCol) const;

private:
    void keepHistory(); // the screen's history into _history

    TerminalScreen _screen;
    QByteArray _history; // UTF-8 lines, each ended by "\n", taken but not yet handed out
    bool _localEcho = false;
    bool _backspaceCtrlH = false;
    bool _historyShown = false;
};
