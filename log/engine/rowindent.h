// log/engine/rowindent.h — HEX+ASCII rows after a chunk's first sit under its hex column. The indent is the
// paragraph's, a count of characters in its block format, not spaces in its text: spaces would add
// nearly a fifth to what the document stores and takes in for every received byte. What leaves the
// pane as text (a save, the log file, a copy) gets the spaces back.
#pragma once

#include <QString>
#include <QTextFormat>

class QTextBlock;
class QTextCursor;
class QTextDocument;

// The block format property: every line of the paragraph after its first starts this many characters
// in, a row's own and any that a narrow pane wraps it onto.
constexpr int ROW_INDENT_PROPERTY = QTextFormat::UserProperty + 1;

int rowIndent(const QTextBlock &block);
// Gives the cursor's paragraph that indent; 0 gives it the plain block format.
void setRowIndent(QTextCursor &cursor, int indent);
// The document's raw text from position from (toRawText or a selection's text), with the indent's
// spaces after each line separator of an indented paragraph.
QString withRowIndents(const QTextDocument *doc, const QString &raw, int from);
