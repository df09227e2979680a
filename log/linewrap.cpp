// log/linewrap.cpp — line breaks of monospace text without shaping it.
#include "log/linewrap.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace {

// One paragraph between forced breaks, its line starts offset by where it begins in the whole text.
// closed tells whether its last line ended after a run of spaces wider than a line: what follows, even
// a forced break, starts a new line.
qint64 wrapSegment(const QChar *text, int begin, int end, qint64 perLine, bool spaceBreaks, std::vector<int> *starts,
                   bool *closed)
{
    *closed = false;
    const int n = end - begin;
    if (perLine <= 0 || n <= perLine)
        return 1; // fits whole, spaces and all

    // Greedy wrapping as QTextLine does it.
    qint64 lines = 1, used = 0;
    qint64 pending = 0;
    bool empty = true;
    auto place = [&](int start, qint64 word, qint64 spaces) {
        const bool wasClosed = *closed;
        *closed = spaces > perLine;
        if (word == 0) {
            (empty ? used : pending) += spaces;
            return;
        }
        if (wasClosed && empty) {
            // Leading spaces wider than a line fill one of their own.
            ++lines;
            used = 0;
            if (starts)
                starts->push_back(start);
        } else if (!empty) {
            if (used + pending + word <= perLine) {
                used += pending + word;
                pending = spaces;
                return;
            }
            ++lines;
            used = 0;
            if (starts)
                starts->push_back(start);
        }
        qint64 rest = used + word;
        if (rest > perLine) {
            const qint64 extra = (rest - 1) / perLine;
            if (starts) {
                for (qint64 k = 0, at = start + perLine - used; k < extra; ++k, at += perLine)
                    starts->push_back(int(at));
            }
            lines += extra;
            rest -= extra * perLine;
        }
        used = rest;
        empty = false;
        pending = spaces;
    };
    auto piece = [&](int start, int stop) {
        int wordEnd = stop;
        while (wordEnd > start && text[wordEnd - 1] == QLatin1Char(' '))
            --wordEnd;
        place(start, wordEnd - start, stop - wordEnd);
    };
    // QTextLine may break after any run of spaces, even where the Unicode rules see no break (before
    // a '/' or a ')'): each run of spaces ends a piece.
    auto pieces = [&](int start, int stop) {
        for (int i = start; i + 1 < stop; ++i) {
            if (text[i] == QLatin1Char(' ') && text[i + 1] != QLatin1Char(' ')) {
                piece(start, i + 1);
                start = i + 1;
            }
        }
        if (start < stop)
            piece(start, stop);
    };
    if (spaceBreaks) {
        pieces(begin, end);
    } else {
        QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text + begin, n);
        int start = begin;
        for (int pos = finder.toNextBoundary(); pos != -1; pos = finder.toNextBoundary()) {
            if (begin + pos > start)
                pieces(start, begin + pos);
            start = begin + pos;
        }
        if (start < end)
            pieces(start, end);
    }
    return lines;
}

} // namespace

qint64 wrapMonospace(const QChar *text, int length, qint64 perLine, bool spaceBreaks, std::vector<int> *starts)
{
    if (starts)
        starts->assign(1, 0);
    qint64 lines = 0;
    int begin = 0;
    for (;;) {
        const QChar *stop = std::find(text + begin, text + length, QChar(QChar::LineSeparator));
        const int end = int(stop - text);
        // The separator stays on the line it ends, hanging like a space, unless spaces closed that line.
        bool closed = false;
        lines += wrapSegment(text, begin, end, perLine, spaceBreaks, starts, &closed);
        if (end == length)
            return lines;
        if (closed) {
            ++lines;
            if (starts)
                starts->push_back(end);
        }
        begin = end + 1;
        if (starts)
            starts->push_back(begin);
    }
}
