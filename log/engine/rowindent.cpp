// log/engine/rowindent.cpp
#include "log/engine/rowindent.h"
#include "log/pane/logtext.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

// Keeps a paragraph's row indent as an integer property of its block format and turns it back into
// text on request. withRowIndents walks the blocks that the raw text covers, copies what lies
// between indented ones unchanged and has appendIndentedRows expand the rest. Text without
// indented paragraphs comes back as it was.
int rowIndent(const QTextBlock &block)
{
    return block.blockFormat().intProperty(ROW_INDENT_PROPERTY);
}

void setRowIndent(QTextCursor &cursor, int indent)
{
    QTextBlockFormat format;
    if (indent > 0)
        format.setProperty(ROW_INDENT_PROPERTY, indent);
    // Replaces the whole block format, so other block properties go too.
    cursor.setBlockFormat(format);
}

namespace
{

// Whether some paragraph of the document may have an indent: else its text needs no mending.
bool hasRowIndents(const QTextDocument *doc)
{
    const QVector<QTextFormat> formats = doc->allFormats();
    return std::any_of(formats.cbegin(), formats.cend(), [](const QTextFormat &format) {
        return format.isBlockFormat() && format.intProperty(ROW_INDENT_PROPERTY) > 0;
    });
}

} // namespace

QString withRowIndents(const QTextDocument *doc, const QString &raw, int from)
{
    if (!hasRowIndents(doc))
        return raw;
    const int to = from + raw.size();
    QString text;
    int copied = 0; // of raw
    for (QTextBlock block = doc->findBlock(from); block.isValid() && block.position() < to;
         block = block.next()) {
        const int indent = rowIndent(block);
        if (indent <= 0)
            continue;
        // Clipped to the raw text, as a selection may begin or end inside a paragraph: with from
        // 10 and 8 characters, a block at 4 of length 20 gives start 0 and end 8.
        const int start = std::max(block.position(), from) - from;
        const int end = std::min(block.position() + block.length(), to) - from;
        text += QStringView(raw).mid(copied, start - copied);
        appendIndentedRows(text, QStringView(raw).mid(start, end - start), indent);
        copied = end;
    }
    if (copied == 0)
        return raw;
    text += QStringView(raw).mid(copied);
    return text;
}
