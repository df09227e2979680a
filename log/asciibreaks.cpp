// log/asciibreaks.cpp — the Unicode line-break rules for printable ASCII, as Qt applies them.
#include "log/asciibreaks.h"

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

} // namespace

void asciiLineBreaks(const QChar *text, int length, std::vector<char> *breaks)
{
    breaks->assign(size_t(length) + 1, 0);
    char *out = breaks->data();
    Kind last = OTHER;
    int numberStart = 0;
    int before = NO_CLASS;
    // The first character of the text and the one after each separator follow a mandatory break:
    // neither rule looks at them.
    bool afterBreak = true;
    for (int i = 0; i < length; ++i) {
        const ushort u = text[i].unicode();
        if (u == QChar::LineSeparator) {
            afterBreak = true;
            before = NO_CLASS;
            continue;
        }
        if (u == ' ') {
            afterBreak = false;
            before = NO_CLASS;
            continue;
        }
        const unsigned char info = CHARS.info[u & 0x7F];
        const int cls = info & 0x0F;
        if (afterBreak) {
            afterBreak = false;
            before = cls;
            continue;
        }
        const Kind kind = Kind(info >> 4);
        switch (STEPS[last][kind]) {
        case End:
            std::fill(out + numberStart + 1, out + i, 0);
            last = OTHER;
            break;
        case Idle:
            last = OTHER;
            break;
        case Begin:
            numberStart = i;
            last = kind;
            break;
        case Go:
            last = kind;
            break;
        }
        if (before != NO_CLASS && (BREAK_BEFORE[before] & (1u << cls)))
            out[i] = 1;
        before = cls;
        if (cls == NU || (cls == AL && kind == OTHER)) {
            // No break falls in the run that follows: past it, the class before is its last one's.
            const int end = skipWords(text, i + 1, length, &last, &numberStart, out);
            if (end > i + 1)
                before = wordOf(text[end - 1].unicode()) == SPACE        ? NO_CLASS
                         : wordOf(text[end - 1].unicode()) == WORD_DIGIT ? NU
                                                                         : AL;
            i = end - 1;
        }
    }
    if (STEPS[last][OTHER] == End)
        std::fill(out + numberStart + 1, out + length, 0);
}
