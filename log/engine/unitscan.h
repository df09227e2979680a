// log/engine/unitscan.h — looks over UTF-16 text eight units at a time. The log passes over every received
// character more than once, and a chunk of HEX+ASCII rows is five characters a byte.
#pragma once

#include <QChar>

#include <cstring>

namespace unitscan
{

// Eight units as one vector of GCC and Clang: a test of all eight is a few SIMD instructions, or a
// few on plain words where the machine has none. Signed, so that units from 0x8000 on are below 0x20.
using Units = short __attribute__((vector_size(16)));
constexpr int WIDTH = 8;

inline Units load(const QChar *at)
{
    Units units;
    std::memcpy(&units, at, sizeof units);
    return units;
}

// Whether no lane of a comparison's result holds.
inline bool none(Units lanes)
{
    quint64 words[2];
    std::memcpy(words, &lanes, sizeof words);
    return (words[0] | words[1]) == 0;
}

// Whether all eight units at at are printable ASCII, 0x20 to 0x7E.
inline bool allPrintableAscii(const QChar *at)
{
    const Units units = load(at);
    return none((units < 0x20) | (units > 0x7E));
}

// The first u in [from, to), or to.
inline const QChar *find(const QChar *from, const QChar *to, ushort u)
{
    while (to - from >= WIDTH && none(load(from) == short(u)))
        from += WIDTH;
    while (from < to && from->unicode() != u)
        ++from;
    return from;
}

} // namespace unitscan
