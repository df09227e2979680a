// transmit/localeencoding.h — text in the locale's encoding, converted strictly: no byte-order mark is
// added or skipped, and what does not convert is reported instead of replaced.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

struct LocaleDecoding {
    QString text;
    int badAt = -1;         // where the first sequence that does not decode starts; -1 when all did
    bool truncated = false; // that sequence is cut off by the end of the bytes
};

// The encoding's name for messages, such as "UTF-8".
QString localeEncodingName();
LocaleDecoding decodeLocale(const QByteArray &bytes);
// Nothing when a character has no form in the encoding.
std::optional<QByteArray> encodeLocale(const QString &text);
