// log/asciibreaks.h — where a line may break inside text of printable ASCII, found without Qt's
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
