// log/engine/linechange.h — where a change of the log's document starts, as its listeners take it.
#pragma once

class QTextDocument;

// Text that begins with a paragraph end, put in just before another paragraph end, makes the same
// document as that text with its paragraph end moved to its own end, put in one place later: the
// paragraph in front of it is untouched. The log adds its lines that way, in front of the empty last
// line (see log/pane/logpane.cpp), and those that follow its changes take such a change as made one place
// later, as an appended line is. Any other change starts at `from`.
int changeStart(const QTextDocument *doc, int from, int removed, int added);
