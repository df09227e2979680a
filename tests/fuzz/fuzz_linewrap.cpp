// Counted line breaks of any text at any width: the count agrees with the starts, the starts rise
// within the text, and every forced break starts a line right after it.
#include "log/linewrap.h"

#include <cstdint>
#include <cstdlib>

#include <QString>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    // The first byte is the width; the rest spell a text from characters that matter to breaking.
    static const ushort alphabet[] = {'a', 'b', ' ', ' ', '-', '/', '(', ')', '9', ':', '.', ',', QChar::LineSeparator,
                                      0xE9, '!', '%'};
    const qint64 perLine = data[0] % 40 - 1;
    QString text;
    for (size_t i = 1; i < size; ++i)
        text += QChar(alphabet[data[i] % 16]);
    bool spaceBreaks = true;
    for (const QChar ch : text)
        spaceBreaks = spaceBreaks && breaksOnlyAtSpaces(ch.unicode());
    std::vector<int> starts;
    const qint64 lines = wrapMonospace(text.constData(), text.size(), perLine, spaceBreaks, &starts);
    if (lines != qint64(starts.size()) || lines != wrapMonospace(text.constData(), text.size(), perLine, spaceBreaks, nullptr))
        abort();
    if (starts.empty() || starts.front() != 0)
        abort();
    for (size_t i = 1; i < starts.size(); ++i)
        if (starts[i] <= starts[i - 1] || starts[i] > text.size())
            abort();
    for (int i = 0; i < text.size(); ++i)
        if (text.at(i) == QChar(QChar::LineSeparator) && std::find(starts.begin(), starts.end(), i + 1) == starts.end())
            abort();
    // A line holds more than the width only by spaces hanging past the edge or its separator.
    for (size_t i = 0; perLine > 0 && i < starts.size(); ++i) {
        int end = i + 1 < starts.size() ? starts[i + 1] : text.size();
        while (end > starts[i] && (text.at(end - 1) == QLatin1Char(' ') || text.at(end - 1) == QChar(QChar::LineSeparator)))
            --end;
        if (end - starts[i] > perLine)
            abort();
    }
    return 0;
}
