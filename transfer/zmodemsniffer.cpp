// transfer/zmodemsniffer.cpp — a match of the hex header's opening, byte by byte from each '*'.
#include "transfer/zmodemsniffer.h"

#include <cstring>

namespace
{

// A hex header of type 0 (ZRQINIT) or 1 (ZRINIT): "**", ZDLE, 'B', then the type's two hex digits.
constexpr char Opening[] = {'*', '*', 0x18, 'B', '0'};
constexpr int OpeningSize = int(sizeof Opening);

} // namespace

ZmodemSniffer::Start ZmodemSniffer::feed(const char *data, qsizetype n)
{
    for (qsizetype i = 0; i < n; ++i) {
        // Every chunk received passes here: between headers, skip to the next '*' at memchr's pace.
        if (_matched == 0) {
            const void *star = std::memchr(data + i, '*', size_t(n - i));
            if (!star)
                return Start::None;
            i = static_cast<const char *>(star) - data;
        }
        const char c = data[i];
        if (_matched == OpeningSize) {
            _matched = 0;
            if (c == '0' || c == '1') {
                _at = i + 1;
                return c == '0' ? Start::DeviceSends : Start::DeviceReceives;
            }
        }
        if (c == Opening[_matched])
            ++_matched;
        else if (c == '*')
            _matched = _matched == 2 ? 2 : 1; // "***" still opens a header
        else
            _matched = 0;
    }
    return Start::None;
}

QByteArray ZmodemSniffer::header(Start start)
{
    QByteArray bytes(Opening, OpeningSize);
    if (start == Start::None)
        return QByteArray();
    bytes.append(start == Start::DeviceSends ? '0' : '1');
    return bytes;
}
