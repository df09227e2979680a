// log/search/documenttext.h — the log pane's document as the text a search goes through. Looking a line up
// in a document of a million lines is slow; a search walks line after line, so the last line given is
// kept, and its neighbour is one step from it.
#pragma once

#include "log/search/logsearch.h"

#include <QObject>
#include <QTextBlock>

class QTextDocument;

class DocumentText : public QObject, public SearchText
{
    Q_OBJECT
public:
    // Owned by the document.
    explicit DocumentText(QTextDocument *doc);

    int length() const override;
    SearchLine lineAt(int position) const override;

private:
    QTextDocument *_doc;
    mutable QTextBlock _block; // the line last given, invalid after any change
    mutable SearchLine _line;
};
