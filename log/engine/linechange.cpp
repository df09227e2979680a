// log/engine/linechange.cpp — where a change of the log's document starts, as its listeners take it.
#include "log/engine/linechange.h"

#include <QTextDocument>

int changeStart(const QTextDocument *doc, int from, int removed, int added)
{
    const bool opensLine = removed == 0 && added > 0 && doc->characterAt(from) == QChar::ParagraphSeparator &&
                           doc->characterAt(from + added) == QChar::ParagraphSeparator;
    return opensLine ? from + 1 : from;
}
