// transmit/payload.h — text to the bytes that go to the port.
#pragma once

#include "persist/failure.h"

#include <QByteArray>
#include <QString>

// A send that cannot go out: bad input or a failed write. Its message is shown as "Send Failed".
class SendError : public Failure
{
public:
    using Failure::Failure;
    const char *typeName() const override { return "SendError"; }
};

// True when s is not empty and every character is 0-9, a-f or A-F.
bool is_hex(const QString &s);
// Pairs of hex digits to bytes. Spaces, CR and LF are removed first, so they never separate a pair;
// an odd tail gives one byte 0x0..0xF. Throws SendError("'xy' is not hexadecimal.").
QByteArray string_to_hex(const QString &hexstring);
// Every byte as two upper-case digits and a space: the echo of a hex send ("31 32 FF ").
QString hexEcho(const QByteArray &bytes);
// One byte per character (U+0000..U+00FF); a character above U+00FF throws SendError.
QByteArray latin1Bytes(const QString &text);
// The six backslash escapes, replaced in order: \r \n \t \' \" and finally \\.
QString convertEscapes(const QString &text);
