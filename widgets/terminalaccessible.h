// widgets/terminalaccessible.h — the terminal screen as a screen reader reads it: its rows as lines of
// text, without their trailing blanks, with the caret where the terminal's cursor stands. What a mouse
// user reads on the screen, a screen reader user reads line by line; the lines that left the screen are
// the log's, read in the log pane.
#pragma once

class TerminalScreen;
class QString;

// The screen's rows, each without its trailing blanks, joined by "\n".
QString screenText(const TerminalScreen &screen);
// The offset in screenText of a cell: past a row's last character, the row's end.
int screenOffset(const TerminalScreen &screen, int row, int col);

// Installs, once, the accessible interface that gives `TerminalView` this text.
void useTerminalAccessible();
