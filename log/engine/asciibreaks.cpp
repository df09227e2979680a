// log/engine/asciibreaks.cpp — the Unicode line-break rules for printable ASCII, as Qt applies them.
#include "log/engine/asciibreaks.h"

#include <algorithm>

namespace
{

// Line-break classes of the printable ASCII characters other than the space: opening and closing
// punctuation and parentheses, quotes, '!' and '?', '/', infix separators, prefixes and postfixes of
// numbers, digits, letters and symbols, the hyphen, and the break-after '|'.
enum Class : unsigned char { OP, CL, CP, QU, EX, SY, IS, PR, PO, NU, AL, HY, BA };

constexpr Class classOf(ushort u)
{
    switch (u) {
    case '(':
    case '[':
    case '{':
        return OP;
    case '}':
        return CL;
    case ')':
    case ']':
        return CP;
    case '"':
    case '\'':
        return QU;
    case '!':
    case '?':
        return EX;
    case '/':
        return SY;
    case ',':
    case '.':
    case ':':
    case ';':
        return IS;
    case '$':
    case '+':
    case '\\':
        return PR;
    case '%':
        return PO;
    case '-':
        return HY;
    case '|':
        return BA;
    default:
        return u >= '0' && u <= '9' ? NU : AL;
    }
}

constexpr unsigned bit(Class c)
{
    return 1u << c;
}

// By the class before: the classes after it before which a line may break when nothing stands between
// them. Breaks that the number rule below takes back are in here too, as they are in Qt's own table.
constexpr unsigned OPENERS = bit(OP) | bit(PR) | bit(PO);
constexpr unsigned BREAK_BEFORE[] = {
    0,                           // OP
    OPENERS | bit(NU) | bit(AL), // CL
    OPENERS,                     // CP
    0,                           // QU
    OPENERS | bit(NU) | bit(AL), // EX
    OPENERS | bit(NU) | bit(AL), // SY
    OPENERS | bit(NU),           // IS
    OPENERS,                     // PR
    OPENERS,                     // PO
    0,                           // NU
    0,                           // AL
    OPENERS | bit(AL),           // HY
    OPENERS | bit(NU) | bit(AL), // BA
};

// Qt keeps a number whole: (PR|PO)? (OP|HY)? NU (NU|SY|IS)* (CL|CP)? (PR|PO)? has no break inside,
// found by a small machine over these kinds of character. Spaces, separators and the character after
// a separator are invisible to it. Mathematical symbols among the letters count as infixes.
enum Kind : unsigned char { OTHER, AFFIX, OPENER, DIGIT, INFIX, CLOSER };

constexpr Kind kindOf(ushort u)
{
    switch (classOf(u)) {
    case PR:
    case PO:
        return AFFIX;
    case OP:
    case HY:
        return OPENER;
    case NU:
        return DIGIT;
    case SY:
    case IS:
        return INFIX;
    case CL:
    case CP:
        return CLOSER;
    case AL:
        return u == '<' || u == '=' || u == '>' || u == '~' ? INFIX : OTHER;
    default:
        return OTHER;
    }
}

enum Step : unsigned char {
    Idle,  // no number under way
    Begin, // a number may start here
    Go,    // the number goes on
    End    // the number ended before this character: no break stays inside it
};

// By the last kind taken into a number (OTHER: none) and the next kind.
constexpr Step STEPS[6][6] = {
    //  OTHER  AFFIX  OPENER DIGIT  INFIX  CLOSER
    {Idle, Begin, Begin, Begin, Idle, Idle}, // OTHER
    {Idle, Begin, Go, Go, Idle, Idle},       // AFFIX
    {Idle, Begin, Begin, Go, Idle, Idle},    // OPENER
    {End, End, End, Go, Go, Go},             // DIGIT
    {End, End, End, Go, Go, Go},             // INFIX
    {End, Go, End, End, End, End},           // CLOSER
};

// By character below 128: its class in the low four bits, its kind above them.
struct CharTable {
    unsigned char info[128] = {};
    constexpr CharTable()
    {
        for (ushort u = 0x21; u < 0x7F; ++u)
            info[u] = (unsigned char)(classOf(u) | kindOf(u) << 4);
    }
};
constexpr CharTable CHARS;

// The class before a character when a space, a separator or nothing stands there.
constexpr int NO_CLASS = -1;

// Letters (and the symbols that count as letters), digits and spaces: the bulk of a hex column and of
// most text. Between them no break falls; only the number machine moves.
enum Word : unsigned char { NOT_WORD, SPACE, WORD_DIGIT, WORD_LETTER };

struct WordTable {
    Word word[128] = {};
    constexpr WordTable()
    {
        word[int(' ')] = SPACE;
        for (ushort u = 0x21; u < 0x7F; ++u) {
            if (kindOf(u) == DIGIT)
                word[u] = WORD_DIGIT;
            else if (classOf(u) == AL && kindOf(u) == OTHER)
                word[u] = WORD_LETTER;
        }
    }
};
constexpr WordTable WORDS;

Word wordOf(ushort u)
{
    return u < 0x80 ? WORDS.word[u] : NOT_WORD;
}

// Skips the letters, digits and spaces from i on, after a letter or digit that left the number
// machine at last (OTHER or DIGIT). No break falls among them, and the machine's path through them
// needs no step per character: the run's first letter after a digit ends the number and takes back
// the breaks inside it (the run has none), and a digit after the run's last letter starts the number
// under way at its end. Returns where the run ends.
int skipWords(const QChar *text, int i, int length, Kind *last, int *numberStart, char *out)
{
    int end = i;
    while (end < length && wordOf(text[end].unicode()) != NOT_WORD)
        ++end;
    int afterLetter = end;
    while (afterLetter > i && wordOf(text[afterLetter - 1].unicode()) != WORD_LETTER)
        --afterLetter;
    if (afterLetter > i) {
        if (*last == DIGIT)
            std::fill(out + *numberStart + 1, out + i, 0);
        *last = OTHER;
    }
    if (*last == OTHER) {
        int digit = afterLetter;
        while (digit < end && text[digit] == QLatin1Char(' '))
            ++digit;
        if (digit < end) {
            *numberStart = digit;
            *last = DIGIT;
        }
    }
    return end;
}

// Where the break pass stands: the number under way, the class before, and whether the next character
// follows a mandatory break.
struct Machine {
    Kind last = OTHER;
    int numberStart = 0;
    int before = NO_CLASS;
    // The first character of the text and the one after each separator follow a mandatory break:
    // neither rule looks at them.
    bool afterBreak = true;
};

// Marks breaks from text[i] on. Stops at the first position at or after until where no number is under
// way, so that nothing after it takes back a break before it, or at the text's end. Returns where it
// stopped.
int runBreaks(const QChar *text, int length, int i, int until, Machine &m, char *out)
{
    for (; i < length; ++i) {
        if (i >= until && m.last == OTHER)
            return i;
        const ushort u = text[i].unicode();
        if (u == QChar::LineSeparator) {
            m.afterBreak = true;
            m.before = NO_CLASS;
            continue;
        }
        if (u == ' ') {
            m.afterBreak = false;
            m.before = NO_CLASS;
            continue;
        }
        const unsigned char info = CHARS.info[u & 0x7F];
        const int cls = info & 0x0F;
        if (m.afterBreak) {
            m.afterBreak = false;
            m.before = cls;
            continue;
        }
        const Kind kind = Kind(info >> 4);
        switch (STEPS[m.last][kind]) {
        case End:
            std::fill(out + m.numberStart + 1, out + i, 0);
            m.last = OTHER;
            break;
        case Idle:
            m.last = OTHER;
            break;
        case Begin:
            m.numberStart = i;
            m.last = kind;
            break;
        case Go:
            m.last = kind;
            break;
        }
        if (m.before != NO_CLASS && (BREAK_BEFORE[m.before] & (1u << cls)))
            out[i] = 1;
        m.before = cls;
        if (cls == NU || (cls == AL && kind == OTHER)) {
            // No break falls in the run that follows: past it, the class before is its last one's.
            const int end = skipWords(text, i + 1, length, &m.last, &m.numberStart, out);
            if (end > i + 1)
                m.before = wordOf(text[end - 1].unicode()) == SPACE        ? NO_CLASS
                           : wordOf(text[end - 1].unicode()) == WORD_DIGIT ? NU
                                                                           : AL;
            i = end - 1;
        }
    }
    if (STEPS[m.last][OTHER] == End)
        std::fill(out + m.numberStart + 1, out + length, 0);
    m.last = OTHER;
    return length;
}

// How far past a place asked about the pass goes on: a wrap asks next about the places after it.
constexpr int LOOK_AHEAD = 2;

static_assert(OTHER == 0 && NO_CLASS == -1, "AsciiBreakFinder starts as at the text's start");

// Whether the pass looks at text[i] and leaves no number under way after it, whatever came before: a
// letter, a quote, '!', '?' or '|' that does not follow a separator.
bool endsAnyNumber(const QChar *text, int i)
{
    const ushort u = text[i].unicode();
    return i > 0 && u > ' ' && u < 0x7F && text[i - 1] != QChar(QChar::LineSeparator) &&
           Kind(CHARS.info[u] >> 4) == OTHER;
}

} // namespace

// Spaces, separators and anything the pass does not know never break here. Worked out by the compiler.
const AsciiBreakFinder::PairTable AsciiBreakFinder::PAIRS = [] {
    PairTable table{};
    // A group per class, and one more for the letters that count as infixes in numbers.
    static_assert(BA + 3 <= GROUPS, "a group for each class");
    for (ushort u = 0x21; u < 0x7F; ++u)
        table.group[u] = (unsigned char)(classOf(u) == AL && kindOf(u) != OTHER ? BA + 2 : classOf(u) + 1);
    for (ushort before = 0x21; before < 0x7F; ++before) {
        for (ushort after = 0x21; after < 0x7F; ++after) {
            if (!(BREAK_BEFORE[classOf(before)] & bit(classOf(after))))
                continue;
            table.rule[table.group[before]][table.group[after]] = kindOf(after) == OTHER ? Pair::Always
                                                                  : kindOf(before) == OTHER
                                                                      ? Pair::UnlessAfterSeparator
                                                                      : Pair::PassDecides;
        }
    }
    return table;
}();

void asciiLineBreaks(const QChar *text, int length, std::vector<char> *breaks)
{
    breaks->assign(size_t(length) + 1, 0);
    Machine machine;
    runBreaks(text, length, 0, length, machine, breaks->data());
}

AsciiBreakFinder::AsciiBreakFinder(const QChar *text, int length) : _text(text), _length(length)
{
}

bool AsciiBreakFinder::find(int i)
{
    if (_breaks.empty())
        _breaks.assign(size_t(_length) + 1, 0); // most texts never get here
    const bool ahead = i >= _knownTo;
    // From the nearest character before i after which no number is under way, or from where the pass
    // stands (ahead) or from the text's start (behind).
    int from = i - 1;
    const int floor = ahead ? _knownTo : 0;
    while (from >= floor && !endsAnyNumber(_text, from))
        --from;
    Machine machine;
    int start = 0;
    if (from >= floor) {
        machine.last = OTHER;
        machine.before = CHARS.info[_text[from].unicode()] & 0x0F;
        machine.afterBreak = false;
        start = from + 1;
    } else if (ahead) {
        machine.last = Kind(_last);
        machine.numberStart = _numberStart;
        machine.before = _before;
        machine.afterBreak = _afterBreak;
        start = _knownTo;
    }
    // Behind, the pass runs up to the known part and joins it: there it stands as it stood there.
    const int stop = runBreaks(_text, _length, start, ahead ? std::min(_length, i + LOOK_AHEAD) : _knownFrom,
                               machine, _breaks.data());
    if (ahead ? start > _knownTo : true)
        _knownFrom = start;
    if (ahead || stop > _knownTo) {
        _knownTo = stop < _length ? stop : _length + 1;
        _last = machine.last;
        _numberStart = machine.numberStart;
        _before = machine.before;
        _afterBreak = machine.afterBreak;
    }
    return _breaks[size_t(i)] != 0;
}
