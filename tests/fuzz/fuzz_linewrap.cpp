// Counted line breaks of any text at any width: the count agrees with the starts, the starts rise
// within the text, every forced break starts a line right after it, and lines after the first keep
// within their narrower width.
#include "log/engine/linewrap.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include <QString>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3)
        return 0;
    // The first byte is the width, the second the ink past the advance of some characters and the
    // indent of the lines after the first; the rest spell a text from characters that matter to
    // breaking.
    static const ushort alphabet[] = {
        'a', 'b', ' ', ' ', '-', '/', '(', ')', '9', ':', '.', ',', QChar::LineSeparator, 0xE9, '!', '%'};
    MonoWidths widths;
    widths.advance = 64;
    widths.line = (data[0] % 40 - 1) * widths.advance + data[0] / 40;
    for (int u : {int('a'), int('('), int('%'), 0xE9})
        widths.overhang[size_t(u)] = data[1] % 32;
    widths.maxOverhang = data[1] % 32;
    QString text;
    for (size_t i = 2; i < size; ++i)
        text += QChar(alphabet[data[i] % 16]);
    BreakRules rules = BreakRules::Spaces;
    for (const QChar ch : text)
        rules = std::max(rules, breakRules(ch.unicode()));
    const qint64 indent = widths.line > 2 * widths.advance ? data[1] / 32 * widths.line / 16 : 0;
    std::vector<int> starts;
    const qint64 lines = wrapMonospace(text.constData(), text.size(), widths, rules, &starts, indent);
    if (lines != qint64(starts.size()) ||
        lines != wrapMonospace(text.constData(), text.size(), widths, rules, nullptr, indent))
        abort();
    // The indent leaves the first line as it was.
    std::vector<int> unindented;
    wrapMonospace(text.constData(), text.size(), widths, rules, &unindented);
    if ((starts.size() > 1) != (unindented.size() > 1) || (starts.size() > 1 && starts[1] != unindented[1]))
        abort();
    if (starts.empty() || starts.front() != 0)
        abort();
    for (size_t i = 1; i < starts.size(); ++i)
        if (starts[i] <= starts[i - 1] || starts[i] > text.size())
            abort();
    for (int i = 0; i < text.size(); ++i)
        if (text.at(i) == QChar(QChar::LineSeparator) &&
            std::find(starts.begin(), starts.end(), i + 1) == starts.end())
            abort();
    // A line holds more than the width only by spaces hanging past the edge or its separator, or when
    // it holds a single character after the spaces that open a paragraph.
    for (size_t i = 0; widths.line > 0 && i < starts.size(); ++i) {
        int end = i + 1 < starts.size() ? starts[i + 1] : text.size();
        while (end > starts[i] &&
               (text.at(end - 1) == QLatin1Char(' ') || text.at(end - 1) == QChar(QChar::LineSeparator)))
            --end;
        int first = starts[i];
        while (first < end && text.at(first) == QLatin1Char(' '))
            ++first;
        const qint64 width = i > 0 ? widths.line - indent : widths.line;
        if (end - first > 1 && (end - starts[i]) * widths.advance > width)
            abort();
    }
    return 0;
}
