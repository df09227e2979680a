// log/pane/savedlog.h — the log pane's text as a file holds it.
#pragma once

#include <QByteArray>
#include <QStringView>

// The pane's raw text (QTextDocument::toRawText, or the text of lines as inserted) in UTF-8, as
// QTextDocument::toPlainText gives it: paragraph ends, line separators and frame marks become "\n",
// non-breaking spaces plain spaces. "Save log" and the log file both write through it.
QByteArray savedLogBytes(QStringView raw);
