// log/search/documenttext.cpp — the log's lines for a search, one step from the last one given.
#include "log/search/documenttext.h"

#include <QTextDocument>

DocumentText::DocumentText(QTextDocument *doc) : QObject(doc), _doc(doc)
{
    doc->documentLayout(); // a document tells of changes only once it has a layout
    connect(doc, &QTextDocument::contentsChange, this, [this] { _block = QTextBlock(); });
}

int DocumentText::length() const
{
    return _doc->characterCount() - 1; // the last paragraph's end is no character of the text
}

SearchLine DocumentText::lineAt(int position) const
{
    if (_block.isValid()) {
        const int start = _line.start;
        const int end = start + _block.length();
        if (position >= start && position < end)
            return _line;
        if (position == end && _block.next().isValid()) {
            _block = _block.next();
            _line = {end, _block.text()};
            return _line;
        }
        if (position == start - 1 && _block.previous().isValid()) {
            _block = _block.previous();
            _line = {start - _block.length(), _block.text()};
            return _line;
        }
    }
    _block = _doc->findBlock(position);
    _line = _block.isValid() ? SearchLine{_block.position(), _block.text()} : SearchLine{position, QString()};
    return _line;
}
