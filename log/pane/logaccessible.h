// log/pane/logaccessible.h — the log pane as a screen reader reads it. Qt's own interface for a text edit
// hands out the whole document: one request for all its text (a screen reader's usual way to read a
// text field) built a string of the whole log on the GUI thread and sent it over D-Bus, for seconds,
// and a log past the bus's message size cut the program off the accessibility bus for good. This one
// shows a stretch of at most LOG_ACCESSIBLE_CHARS characters: the end of the log while the caret stands
// there (as it does while data comes in), else the part around the caret, so that moving the caret
// reaches every line. Offsets a screen reader sees count from the start of that stretch.
#pragma once

class QTextDocument;
class QTextEdit;

// The most characters of the log a screen reader is given at once.
const int LOG_ACCESSIBLE_CHARS = 256 * 1024;

struct LogTextWindow {
    int start; // document positions
    int end;
};

// The stretch of `document` shown with the caret at `cursor`: it starts on a line's start where one
// lies between its nominal start and the caret, and moves in steps of a quarter of its size as the
// caret moves through old text, so that offsets stay put while the caret goes line by line.
LogTextWindow logTextWindow(const QTextDocument *document, int cursor);
LogTextWindow logTextWindow(const QTextEdit *pane);

// Installs, once, the accessible interface that gives `LogEdit` panes such a stretch.
void useLogAccessible();
