// log/engine/linewrap.cpp — line breaks of monospace text without shaping it.
#include "log/engine/linewrap.h"
#include "log/engine/unitscan.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <climits>
#include <optional>

namespace
{

// A word and the spaces after it: where a line may break, it breaks before a piece.
struct Piece {
    int start;
    int wordEnd;
    int stop;
};

// Calls place for each piece of text[begin, end), in order, where QTextBoundaryFinder finds the breaks.
template <typename Place> void forEachUnicodePiece(const QChar *text, int begin, int end, Place place)
{
    auto piece = [&](int start, int stop) {
        int wordEnd = stop;
        while (wordEnd > start && text[wordEnd - 1] == QLatin1Char(' '))
            --wordEnd;
        place(Piece{start, wordEnd, stop});
    };
    // QTextLine may break after any run of spaces, even where the Unicode rules see no break (before
    // a '/' or a ')'): each run of spaces ends a piece.
    auto split = [&](int start, int stop) {
        for (int i = start; i + 1 < stop; ++i) {
            if (text[i] == QLatin1Char(' ') && text[i + 1] != QLatin1Char(' ')) {
                piece(start, i + 1);
                start = i + 1;
            }
        }
        if (start < stop)
            piece(start, stop);
    };
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text + begin, end - begin);
    int start = begin;
    for (int pos = finder.toNextBoundary(); pos != -1; pos = finder.toNextBoundary()) {
        if (begin + pos > start)
            split(start, begin + pos);
        start = begin + pos;
    }
    if (start < end)
        split(start, end);
}

// How many characters a line holds: withWorstInk whatever ink its last one has, withNoInk at most,
// when its last one has none. Worked out once per text: the divisions cost more than the rest of a
// short paragraph's wrap.
struct LineChars {
    explicit LineChars(const MonoWidths &w)
        : withWorstInk(w.line <= 0 || w.advance <= 0 ? qint64(INT_MAX)
                                                     : (w.line - w.maxOverhang) / w.advance),
          withNoInk(w.line <= 0 || w.advance <= 0 ? qint64(INT_MAX) : w.line / w.advance)
    {
    }
    qint64 withWorstInk;
    qint64 withNoInk;
};

// What a line holds: its widths, and the characters they make.
struct LineCapacity {
    explicit LineCapacity(const MonoWidths &w) : widths(w), chars(w) {}
    const MonoWidths &widths;
    LineChars chars;
};

// One paragraph between forced breaks, laid out greedily as QTextLine does it, piece by piece. Its
// first line is as first says, every later one as later.
class SegmentWrap
{
public:
    SegmentWrap(const QChar *text, int begin, const LineCapacity &first, const LineCapacity &later,
                std::vector<int> *starts)
        : _text(text), _line(&first), _later(&later), _starts(starts), _lineStart(begin)
    {
    }

    void place(const Piece &p)
    {
        const qint64 word = p.wordEnd - p.start;
        if (word == 0) { // spaces that open the paragraph
            _lead = p.stop - p.start;
            _closed = wide(_lead);
            return;
        }
        if (_closed) {
            newLine(p.start);
        } else if (_words > 0) {
            while (!fits(_used + _pending + word, p.wordEnd)) {
                // The line ends before this piece: spaces between hang, and a first word too wide for the
                // line is broken anywhere, after which this piece is tried again.
                if (!breakFirstWord(_pending > 0 ? 0 : overhang(_lastEnd))) {
                    newLine(p.start);
                    break;
                }
            }
        }
        if (_words == 0) { // the first word of a line is taken whatever its width
            _firstStart = p.start;
            _firstLength = word;
            _used = _lead + word;
        } else {
            _used += _pending + word;
        }
        ++_words;
        _lastEnd = p.wordEnd;
        _pending = p.stop - p.wordEnd;
        if (wide(_pending)) {
            // Spaces wider than a line end it where they start.
            while (breakFirstWord(0)) {
            }
            _closed = true;
        }
    }

    // Where a word may end and still fit on the present line whatever its ink, or -1 when the line is
    // closed: the pieces before it need no look of their own.
    int fitsWithAnyInkUpTo() const
    {
        if (_closed)
            return -1;
        return int(std::min<qint64>(INT_MAX, _lineStart + _line->chars.withWorstInk));
    }

    // Takes the pieces up to stop, a break no further than fitsWithAnyInkUpTo(), in one step: each fits
    // and none has spaces wider than a line, so only the last one's end is left of them. Spaces alone
    // are left to place(): they may open the paragraph. Returns whether it took them.
    bool takeUpTo(int stop)
    {
        int wordEnd = stop;
        while (wordEnd > _lineStart && _text[wordEnd - 1] == QLatin1Char(' '))
            --wordEnd;
        if (wordEnd == _lineStart)
            return false;
        _used = wordEnd - _lineStart;
        ++_words;
        _lastEnd = wordEnd;
        _pending = stop - wordEnd;
        return true;
    }

    // Past this, a word can no longer end on the present line; INT_MAX while a word that does not fit
    // might still shorten the line instead of starting the next (its first word, wider than the line).
    int fitsNoWordPast() const
    {
        if (_closed || _words == 0 || w().line <= 0 || _used * w().advance + w().maxOverhang > w().line)
            return INT_MAX;
        return int(std::min<qint64>(INT_MAX, _lineStart + _line->chars.withNoInk));
    }

    // The piece at start, found to end past fitsNoWordPast(), opens the next line.
    void breakBefore(int start) { newLine(start); }

    // The paragraph's end: forced says a forced break ends it. Returns its lines; closed tells whether
    // its last line ended after a run of spaces wider than a line: what follows, even a forced break,
    // starts a new line.
    qint64 finish(bool forced, bool *closed)
    {
        // At a forced break the ink of the line's last word counts even behind spaces.
        const qint64 ink = _words > 0 && (forced || _pending == 0) ? overhang(_lastEnd) : 0;
        if (!_closed)
            while (breakFirstWord(ink)) {
            }
        *closed = _closed;
        return _lines;
    }

private:
    const MonoWidths &w() const { return _line->widths; }
    bool wide(qint64 spaces) const { return w().line > 0 && spaces * w().advance > w().line; }
    qint64 overhang(int end) const
    {
        const ushort u = _text[end - 1].unicode();
        return u < 256 ? w().overhang[u] : 0;
    }
    // Whether characters up to end, chars of them in the line, fit with the ink of the last one.
    bool fits(qint64 chars, int end) const
    {
        return w().line <= 0 || chars * w().advance + overhang(end) <= w().line;
    }

    void newLine(int start)
    {
        ++_lines;
        _line = _later;
        if (_starts)
            _starts->push_back(start);
        _lineStart = start;
        _used = _pending = _lead = 0;
        _words = 0;
        _closed = false;
    }

    // A line that holds only its first word, wider than the line with the ink that ends it, is laid
    // out again breaking anywhere: it keeps the characters that fit (at least one), and the rest of the
    // word opens the next line.
    bool breakFirstWord(qint64 ink)
    {
        if (_words != 1 || w().line <= 0 || _used * w().advance + ink <= w().line)
            return false;
        qint64 kept = 1;
        while (kept < _firstLength && fits(_lead + kept + 1, int(_firstStart + kept + 1)))
            ++kept;
        if (kept == _firstLength)
            return false;
        ++_lines;
        _line = _later;
        _firstStart += kept;
        _firstLength -= kept;
        _lineStart = int(_firstStart);
        if (_starts)
            _starts->push_back(int(_firstStart));
        _lead = 0;
        _used = _firstLength;
        return true;
    }

    const QChar *_text;
    const LineCapacity *_line; // the present line's
    const LineCapacity *_later;
    std::vector<int> *_starts;
    qint64 _lines = 1;
    qint64 _used = 0;    // characters taken on the line, spaces between words included
    qint64 _pending = 0; // spaces after the last word taken
    qint64 _lead = 0;    // spaces that open the paragraph, before the line's first word
    int _words = 0;      // words taken on the line
    qint64 _firstStart = 0;
    qint64 _firstLength = 0;
    int _lastEnd = 0;   // where the last word taken ends
    int _lineStart = 0; // where the present line starts
    bool _closed = false;
};

// Whether a line may break before text[i]: at the end of a run of spaces, or where ruleBreak(i) says so.
// The rules never break after a space.
template <typename RuleBreak> auto breakTest(const QChar *text, RuleBreak ruleBreak)
{
    return [text, ruleBreak](int i) {
        return text[i - 1] == QLatin1Char(' ') ? text[i] != QLatin1Char(' ') : ruleBreak(i);
    };
}

// Whether text[begin, end), too long for its first line, surely takes two: its words do not fit on
// one, and some break after a word lies within a first line of its start and a second line of its
// end. The first line reaches at least that break and the second holds the rest; no run of spaces
// there is wider than its line. Most paragraphs just longer than a line, such as a HEX+ASCII row in a
// narrow pane, are counted so in a few looks.
template <typename IsBreak>
bool takesTwoLines(const QChar *text, int begin, int end, const LineChars &first, const LineChars &second,
                   IsBreak isBreak)
{
    int wordsEnd = end;
    while (wordsEnd > begin && text[wordsEnd - 1] == QLatin1Char(' '))
        --wordsEnd;
    if (wordsEnd - begin <= first.withNoInk)
        return false; // spaces after the words hang: one line may hold them all
    const qint64 from = std::max<qint64>(qint64(begin) + 1, end - second.withWorstInk);
    const qint64 to = std::min<qint64>(begin + first.withWorstInk, qint64(end) - 1);
    for (qint64 i = from; i <= to; ++i) {
        if (isBreak(int(i))) {
            // A break after the spaces that open the paragraph alone ends no word.
            qint64 word = i;
            while (word > begin && text[word - 1] == QLatin1Char(' '))
                --word;
            if (word > begin)
                return true;
        }
    }
    return false;
}

// Lays out text[begin, end) piece by piece, where isBreak(i) says a line may break before text[i].
// Pieces that fit on the present line whatever their ink are skipped over: only the break nearest before that
// point is looked for. Near the line's end pieces are placed one by one, and a piece is followed only
// as far as the line could hold it.
template <typename IsBreak>
void wrapPieces(const QChar *text, int begin, int end, IsBreak isBreak, SegmentWrap &segment)
{
    int start = begin;
    int looked = -1;  // the last line end looked back from: a line is skipped over once
    int clearTo = -1; // no break falls after start up to here: the look back passed those places
    while (start < end) {
        const int fits = segment.fitsWithAnyInkUpTo();
        if (fits > start && fits != looked) {
            looked = fits;
            int skipTo = std::min(fits, end);
            clearTo = skipTo < end ? skipTo : -1;
            while (skipTo > start && skipTo < end && !isBreak(skipTo))
                --skipTo;
            if (skipTo > start) {
                if (segment.takeUpTo(skipTo)) {
                    start = skipTo;
                    continue;
                }
                clearTo = -1; // spaces alone before a break: what lies between is not known
            }
        }
        // The places looked back over lie before fits, so they also lie before limit.
        const int limit = segment.fitsNoWordPast();
        int stop = std::max(start + 1, clearTo + 1);
        bool tooLong = false;
        for (; stop < end && !isBreak(stop); ++stop) {
            if (stop > limit && text[stop - 1] != QLatin1Char(' ')) {
                tooLong = true;
                break;
            }
        }
        if (tooLong) {
            segment.breakBefore(start);
            continue;
        }
        const int wordEnd = [&] {
            int at = stop;
            while (at > start && text[at - 1] == QLatin1Char(' '))
                --at;
            return at;
        }();
        segment.place(Piece{start, wordEnd, stop});
        start = stop;
    }
}

} // namespace

qint64 wrapMonospace(const QChar *text, int length, const MonoWidths &widths, BreakRules rules,
                     std::vector<int> *starts, qint64 rowIndent)
{
    std::optional<AsciiBreakFinder> asciiBreaks; // made once a paragraph needs them
    const LineCapacity full(widths);
    std::optional<MonoWidths> narrowWidths;
    std::optional<LineCapacity> narrow;
    if (rowIndent > 0 && widths.line > 0) {
        narrowWidths.emplace(widths);
        narrowWidths->line -= rowIndent;
        narrow.emplace(*narrowWidths);
    }
    const LineCapacity &later = narrow ? *narrow : full;
    const LineCapacity *first = &full; // the paragraph's first line: the text's first, then a later one

    if (starts)
        starts->assign(1, 0);
    qint64 lines = 0;
    int begin = 0;
    for (;;) {
        const QChar *stop = unitscan::find(text + begin, text + length, QChar::LineSeparator);
        const int end = int(stop - text);
        const bool forced = end < length;
        bool closed = false;
        const qint64 n = end - begin;
        const MonoWidths &w = first->widths;
        if (w.line <= 0 || n * w.advance + w.maxOverhang <= w.line) {
            lines += 1; // fits whole, spaces, ink and all
        } else {
            // Counting alone, a paragraph of two lines needs no placing of its pieces.
            auto wrap = [&](auto ruleBreak) {
                const auto isBreak = breakTest(text, ruleBreak);
                if (!starts && takesTwoLines(text, begin, end, first->chars, later.chars, isBreak)) {
                    lines += 2;
                    return;
                }
                SegmentWrap segment(text, begin, *first, later, starts);
                wrapPieces(text, begin, end, isBreak, segment);
                lines += segment.finish(forced, &closed);
            };
            if (rules == BreakRules::Unicode) {
                SegmentWrap segment(text, begin, *first, later, starts);
                forEachUnicodePiece(text, begin, end, [&](const Piece &piece) { segment.place(piece); });
                lines += segment.finish(forced, &closed);
            } else if (rules == BreakRules::Ascii) {
                if (!asciiBreaks)
                    asciiBreaks.emplace(text, length);
                wrap([&](int i) { return asciiBreaks->at(i); });
            } else {
                wrap([](int) { return false; });
            }
        }
        if (!forced)
            return lines;
        // The separator stays on the line it ends, hanging like a space, unless spaces closed that line.
        if (closed) {
            ++lines;
            if (starts)
                starts->push_back(end);
        }
        begin = end + 1;
        if (starts)
            starts->push_back(begin);
        first = &later;
    }
}
