// log/engine/linewrap.h — where the lines of a monospace text break, counted from its characters alone. The
// log pane's layout counts the height of every received line this way and shapes only what it draws.
#pragma once

#include "log/engine/asciibreaks.h"

#include <QChar>

#include <array>
#include <vector>

// The widths that decide a break, in 1/64 pixel as Qt's text layout counts them.
struct MonoWidths {
    qint64 line = 0;     // what a line may hold; 0 or less wraps nothing but the forced breaks
    qint64 advance = 64; // every character's advance
    // By Latin-1 character: how far its ink reaches past its advance (a negative right bearing). The
    // layout keeps a word's last character's ink inside the line.
    std::array<qint64, 256> overhang{};
    qint64 maxOverhang = 0; // the largest overhang above
};

// What finds a text's break opportunities besides its spaces, from the cheapest: nothing (letters,
// digits, ':', '.', spaces and U+2028 only), asciiLineBreaks (printable ASCII and U+2028 only), or
// QTextBoundaryFinder.
enum class BreakRules { Spaces, Ascii, Unicode };

// The rules a character needs; a text needs the last of its characters' rules.
inline BreakRules breakRules(ushort u)
{
    // By Latin-1 character, looked up for every character of every block the log counts.
    struct Table {
        BreakRules rules[256] = {};
        constexpr Table()
        {
            for (int c = 0; c < 256; ++c) {
                const bool spaces = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
                                    (c >= 'a' && c <= 'z') || c == ':' || c == '.' || c == ' ';
                rules[c] = spaces                        ? BreakRules::Spaces
                           : isPrintableAscii(ushort(c)) ? BreakRules::Ascii
                                                         : BreakRules::Unicode;
            }
        }
    };
    static constexpr Table table;
    if (u < 256)
        return table.rules[u];
    return u == QChar::LineSeparator ? BreakRules::Spaces : BreakRules::Unicode;
}

// The wrapped lines of a text in which every character has the same advance, as QTextLayout breaks it
// in its word-or-anywhere mode: spaces after a word hang past the edge, a word that fits on no line
// breaks anywhere, and each U+2028 ends its line (one after the text's last character leaves an empty
// line after it). rules are what the text's characters need (see breakRules). Every line after the
// first holds rowIndent less (the caller keeps it below the line's width). Returns the number of
// lines; starts, if given, gets where each line starts.
qint64 wrapMonospace(const QChar *text, int length, const MonoWidths &widths, BreakRules rules,
                     std::vector<int> *starts, qint64 rowIndent = 0);
