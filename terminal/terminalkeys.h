// terminal/terminalkeys.h — the bytes a key press and a paste send to the device in the Terminal view, as
// xterm sends them: typed text in UTF-8, the encoding the screen reads back, and the editing, cursor and
// function keys as control codes and escape sequences.
#pragma once

#include "transmit/lineending.h"

#include <QByteArray>
#include <QString>
#include <Qt>

// What Backspace sends: DEL 0x7F, as xterm does, or BS 0x08 (^H) for devices that erase on it.
enum class BackspaceCode { Del, Bs };

// The modes a key's bytes depend on.
struct TerminalKeyModes {
    bool applicationCursorKeys = false;  // set by the device: arrows, Home and End send SS3 instead of CSI
    LineEnding enter = LineEnding::None; // the send panel's line ending; None sends CR, as a terminal does
    BackspaceCode backspace = BackspaceCode::Del;
};

// The bytes for one key press: key is a Qt::Key, text what the keyboard typed with it. Shift, Control and
// Alt count (Alt as an ESC before the key's bytes, or in the modifier parameter of a sequence); other
// modifiers do not. Empty when the key sends nothing: a lone modifier, a dead key, a key xterm has no
// code for.
QByteArray terminalKeyBytes(int key, Qt::KeyboardModifiers modifiers, const QString &text,
                            const TerminalKeyModes &modes);

// A pasted text in UTF-8, each line break (CR LF, a lone LF or CR) as CR, as Enter sends it. Bracketed:
// between CSI 200~ and CSI 201~, with every CSI 201~ inside the text left out so that the text cannot
// end the paste early.
QByteArray pasteBytes(const QString &text, bool bracketed);
