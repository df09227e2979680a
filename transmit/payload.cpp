// transmit/payload.cpp — text to the bytes that go to the port.
#include "transmit/payload.h"
#include "transmit/hexdigit.h"

namespace
{

bool removedBeforePairing(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

// Length in UTF-16 units of the character starting at i: a surrogate pair is one character.
int charLength(const QString &text, int i)
{
    return (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) ? 2 : 1;
}

[[noreturn]] void notHex(const QString &group)
{
    throw SendError(QStringLiteral("'%1' is not hexadecimal.").arg(group));
}

} // namespace

bool is_hex(const QString &s)
{
    if (s.isEmpty())
        return false;
    for (const QChar c : s)
        if (hexDigitValue(c.unicode()) < 0)
            return false;
    return true;
}

QByteArray string_to_hex(const QString &hexstring)
{
    QByteArray bytes;
    bytes.reserve(hexstring.size() / 2 + 1);
    // The group being formed: where its characters are (for the message), how many, and its value.
    int at[2] = {0, 0};
    int len[2] = {0, 0};
    int count = 0;
    int value = 0;
    const auto closeGroup = [&] {
        if (value < 0) {
            QString group = hexstring.mid(at[0], len[0]);
            if (count == 2)
                group += hexstring.mid(at[1], len[1]);
            notHex(group);
        }
        bytes.append(char(value));
        count = 0;
        value = 0;
    };
    for (int i = 0; i < hexstring.size();) {
        const int n = charLength(hexstring, i);
        const QChar c = hexstring.at(i);
        if (n == 1 && removedBeforePairing(c)) {
            ++i;
            continue;
        }
        at[count] = i;
        len[count] = n;
        const int digit = n == 1 ? hexDigitValue(c.unicode()) : -1;
        value = (value < 0 || digit < 0) ? -1 : value * 16 + digit;
        i += n;
        if (++count == 2)
            closeGroup();
    }
    if (count == 1)
        closeGroup();
    return bytes;
}

QString hexEcho(const QByteArray &bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    QString text(bytes.size() * 3, Qt::Uninitialized);
    QChar *out = text.data();
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        *out++ = QLatin1Char(digits[b >> 4]);
        *out++ = QLatin1Char(digits[b & 0xF]);
        *out++ = QLatin1Char(' ');
    }
    return text;
}

QByteArray latin1Bytes(const QString &text)
{
    QByteArray bytes(text.size(), Qt::Uninitialized);
    char *out = bytes.data();
    for (int i = 0; i < text.size(); ++i) {
        const ushort u = text.at(i).unicode();
        if (u <= 0xFF) {
            *out++ = char(u);
            continue;
        }
        const int len = charLength(text, i);
        const uint code = len == 2 ? QChar::surrogateToUcs4(text.at(i), text.at(i + 1)) : u;
        // A lone surrogate is no character at all: show the replacement character, name its code.
        const QString shown = len == 2                ? text.mid(i, 2)
                              : QChar::isSurrogate(u) ? QString(QChar(QChar::ReplacementCharacter))
                                                      : QString(QChar(u));
        const QString hex = QString::number(code, 16).toUpper().rightJustified(4, QLatin1Char('0'));
        throw SendError(QStringLiteral("'%1' (U+%2) does not fit in a byte (0..255)").arg(shown, hex));
    }
    return bytes;
}

QString convertEscapes(const QString &text)
{
    // Each replacement runs over the whole text before the next; the doubled backslash comes last,
    // so "\\\\n" (backslash, backslash, n) gives a backslash and a line feed.
    QString out = text;
    out.replace(QLatin1String("\\r"), QLatin1String("\r"));
    out.replace(QLatin1String("\\n"), QLatin1String("\n"));
    out.replace(QLatin1String("\\t"), QLatin1String("\t"));
    out.replace(QLatin1String("\\'"), QLatin1String("'"));
    out.replace(QLatin1String("\\\""), QLatin1String("\""));
    out.replace(QLatin1String("\\\\"), QLatin1String("\\"));
    return out;
}
