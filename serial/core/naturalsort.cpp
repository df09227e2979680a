// serial/core/naturalsort.cpp — natural order of device names.
#include "serial/core/naturalsort.h"

#include <cctype>

namespace
{

// Walks two names in step, comparing digit runs as whole numbers and other characters singly,
// without case. Comparing runs moves both indices past them, so the main loop resumes right
// behind. The first difference decides; remaining length, then plain string order, settle the
// rest.
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

int compareDigitRuns(const std::string &a, std::size_t &i, const std::string &b, std::size_t &j)
{
    std::size_t ai = i, bj = j;
    while (ai < a.size() && isDigit(a[ai]))
        ++ai;
    while (bj < b.size() && isDigit(b[bj]))
        ++bj;
    // Leading zeros do not change the value.
    std::size_t as = i, bs = j;
    // Stops at the last digit, so "000" is compared as "0".
    while (as + 1 < ai && a[as] == '0')
        ++as;
    while (bs + 1 < bj && b[bs] == '0')
        ++bs;
    // Without leading zeros the longer run is the larger number, so nothing is converted or can
    // overflow: "10" against "9" gives 2 - 1 = 1.
    long result = long(ai - as) - long(bj - bs);
    for (std::size_t k = 0; result == 0 && k < ai - as; ++k)
        result = a[as + k] - b[bs + k];
    i = ai;
    j = bj;
    return result < 0 ? -1 : result > 0 ? 1 : 0;
}

} // namespace

bool naturalLess(const std::string &a, const std::string &b)
{
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            const int c = compareDigitRuns(a, i, b, j);
            if (c != 0)
                return c < 0;
            continue;
        }
        const int ca = std::tolower(static_cast<unsigned char>(a[i]));
        const int cb = std::tolower(static_cast<unsigned char>(b[j]));
        if (ca != cb)
            return ca < cb;
        ++i;
        ++j;
    }
    if ((i < a.size()) != (j < b.size()))
        return j < b.size(); // the shorter remainder first
    return a < b;            // equal by value ("ttyS01", "ttyS1"): any fixed order
}
