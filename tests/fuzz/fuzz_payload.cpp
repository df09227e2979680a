// Hex text and backslash escapes from the send box and the quick-send table: any text.
#include "transmit/payload.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    try {
        const QByteArray bytes = string_to_hex(text);
        // Every two characters that are not spaces or line ends make one byte, an odd tail one more.
        int kept = 0;
        for (int i = 0; i < text.size(); ++i)
            if (text.at(i) != QLatin1Char(' ') && text.at(i) != QLatin1Char('\r') &&
                text.at(i) != QLatin1Char('\n'))
                ++kept;
        if (bytes.size() != (kept + 1) / 2)
            abort();
    } catch (const SendError &) {
    }

    // The echo of any bytes reads back as the same bytes.
    const QByteArray raw(reinterpret_cast<const char *>(data), int(size));
    if (string_to_hex(hexEcho(raw)) != raw)
        abort();

    // Replacing escapes never makes a text longer.
    if (convertEscapes(text).size() > text.size())
        abort();
    try {
        const QByteArray latin = latin1Bytes(text);
        if (latin.size() != text.size())
            abort();
    } catch (const SendError &) {
    }
    return 0;
}
