// transmit/hexdigit.h — the value of a hexadecimal digit, for every reader of hex text.
#pragma once

// 0-15 for '0'-'9', 'a'-'f' and 'A'-'F', else -1. Only ASCII: digits of other scripts and fullwidth
// forms are not hex here. A char above 0x7F, negative where char is signed, is no digit either.
constexpr int hexDigitValue(char32_t c)
{
    if (c >= '0' && c <= '9')
        return int(c - '0');
    if (c >= 'a' && c <= 'f')
        return int(c - 'a') + 10;
    if (c >= 'A' && c <= 'F')
        return int(c - 'A') + 10;
    return -1;
}
