// log/pane/savedlog.cpp
#include "log/pane/savedlog.h"

namespace
{

// The characters the plain text reads otherwise, in UTF-8: U+2028, U+2029, U+FDD0 and U+FDD1 (three
// bytes each) become a line feed, U+00A0 (two bytes) a space. A lead byte is never a continuation
// byte, so a match always starts a character.
int replaced(const uchar *in, const uchar *end, char *with)
{
    if (end - in >= 3 && ((in[0] == 0xE2 && in[1] == 0x80 && (in[2] == 0xA8 || in[2] == 0xA9)) ||
                          (in[0] == 0xEF && in[1] == 0xB7 && (in[2] == 0x90 || in[2] == 0x91)))) {
        *with = '\n';
        return 3;
    }
    if (end - in >= 2 && in[0] == 0xC2 && in[1] == 0xA0) {
        *with = ' ';
        return 2;
    }
    return 0;
}

} // namespace

// Encoded first and mended in place: the text itself is neither copied nor changed.
QByteArray savedLogBytes(QStringView raw)
{
    QByteArray bytes = raw.toUtf8();
    const auto *in = reinterpret_cast<const uchar *>(bytes.constData());
    const uchar *end = in + bytes.size();
    char *out = nullptr; // where the text goes once a character has shrunk it
    for (const uchar *at = in; at < end;) {
        char with = 0;
        const int length = *at >= 0xC2 ? replaced(at, end, &with) : 0;
        if (length == 0) {
            if (out)
                *out++ = char(*at);
            ++at;
            continue;
        }
        if (!out)
            out = bytes.data() + (at - in); // from the first character that shrinks
        *out++ = with;
        at += length;
    }
    if (out)
        bytes.truncate(int(out - bytes.constData()));
    return bytes;
}
