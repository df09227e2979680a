// log/asciibreaks.h — where a line may break inside text of printable ASCII, found without Qt's
// Unicode tables. Qt works the break opportunities out for every character of a paragraph, several
// rule sets at once; for text such as the HEX+ASCII rows that costs more than everything else the
// log does with it.
#pragma once

#include <QChar>

#include <cstdint>
#include <vector>

// Whether a character is printable ASCII: the characters asciiLineBreaks knows.
constexpr bool isPrintableAscii(ushort u)
{
    return u >= 0x20 && u <= 0x7E;
}

// For text of printable ASCII and U+2028 line separators: breaks[i] is 1 where the Unicode line-break
// rules, as Qt applies them, allow a break between text[i - 1] and text[i] when neither is a space or
// a separator; it is 0 at every other position (breaks after spaces and at separators are the wrap's
// own business). breaks gets length + 1 entries.
void asciiLineBreaks(const QChar *text, int length, std::vector<char> *breaks);

// The breaks of asciiLineBreaks, worked out only around the places asked about: a wrap needs them near
// the ends of its lines alone. The pass starts at the nearest character before that leaves no number
// under way and goes on until no number is, so that every break it marks is final.
class AsciiBreakFinder
{
public:
    AsciiBreakFinder(const QChar *text, int length);
    // breaks[i] of asciiLineBreaks, for 0 <= i <= length.
    bool at(int i)
    {
        if (i >= _lo && i < _hi)
            return _breaks[size_t(i)] != 0;
        return mayBreak(i) && find(i);
    }

private:
    // Whether the classes of the two characters allow a break between them at all (most pairs, such
    // as letters and digits, never do): only then is the pass run. Asked at nearly every character the
    // wrap looks at, so a table answers it inline.
    bool mayBreak(int i) const
    {
        if (i <= 0 || i >= _length)
            return false;
        const ushort before = _text[i - 1].unicode();
        const ushort after = _text[i].unicode();
        return before < 0x80 && after < 0x80 && (PAIRS.after[before][after >> 6] >> (after & 63) & 1);
    }
    bool find(int i);

    // By the character before and the one after, both below 128: a bit set where mayBreak holds.
    struct PairTable {
        std::uint64_t after[128][2];
    };
    static const PairTable PAIRS;

    const QChar *_text;
    int _length;
    std::vector<char> _breaks;
    int _lo = 0; // the breaks in [_lo, _hi) are known
    int _hi = 0;
    // Where the pass stands at _hi: as at the text's start at first.
    unsigned char _last = 0; // the kind last taken into a number, none
    int _numberStart = 0;
    int _before = -1; // no class
    bool _afterBreak = true;
};
