// log/engine/asciibreaks.h — where a line may break inside text of printable ASCII, found without Qt's
// Unicode tables. Qt works the break opportunities out for every character of a paragraph, several
// rule sets at once; for text such as the HEX+ASCII rows that costs more than everything else the
// log does with it.
#pragma once

#include <QChar>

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
        if (i >= _knownFrom && i < _knownTo)
            return _breaks[size_t(i)] != 0;
        if (i <= 0 || i >= _length)
            return false;
        const ushort before = _text[i - 1].unicode();
        const ushort after = _text[i].unicode();
        if ((before | after) >= 0x80)
            return false;
        switch (PAIRS.rule[PAIRS.group[before]][PAIRS.group[after]]) {
        case Pair::Never:
            return false;
        case Pair::Always:
            return true;
        case Pair::UnlessAfterSeparator:
            if (i < 2 || _text[i - 2] != QChar(QChar::LineSeparator))
                return true;
            break;
        case Pair::PassDecides:
            break;
        }
        return find(i);
    }

private:
    // What the classes of two characters say of a break between them. Most pairs, such as letters and
    // digits, never break. A pair with a character that no number takes in breaks for sure, unless the
    // one before follows a separator: the number rule does not see it there. Only the rest needs the
    // pass. Asked at nearly every character the wrap looks at, so a table answers it inline.
    enum class Pair : unsigned char { Never, Always, UnlessAfterSeparator, PassDecides };
    // Characters of one line-break class, and of one kind in the number rule, answer alike: a small
    // table of their groups stays in the cache.
    static constexpr int GROUPS = 16;
    struct PairTable {
        unsigned char group[128]; // 0 for spaces, controls and DEL
        Pair rule[GROUPS][GROUPS];
    };
    static const PairTable PAIRS;

    bool find(int i);

    const QChar *_text;
    int _length;
    std::vector<char> _breaks; // made at the first pass
    int _knownFrom = 0;        // the breaks in [_knownFrom, _knownTo) are known
    int _knownTo = 0;
    // Where the pass stands at _knownTo: as at the text's start at first.
    unsigned char _last = 0; // the kind last taken into a number, none
    int _numberStart = 0;
    int _before = -1; // no class
    bool _afterBreak = true;
};
