// transmit/localeencoding.cpp — the locale's encoding through QStringConverter on Qt 6 and QTextCodec on
// Qt 5. Qt 6 takes it to be UTF-8 on Unix whatever the locale says; Qt 5 asks the locale.
#include "transmit/localeencoding.h"

#include <QtGlobal>

#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)

#include <QStringDecoder>
#include <QStringEncoder>
#include <QVarLengthArray>

namespace
{

#ifdef Q_OS_UNIX
constexpr QStringConverter::Encoding ENCODING = QStringConverter::Utf8; // what System is there, by its name
#else
constexpr QStringConverter::Encoding ENCODING = QStringConverter::System;
#endif

// Only runs once decoding has failed: bytes are fed one at a time from the start, and a byte that
// completes a character moves the boundary past it.
int firstBadOffset(const QByteArray &bytes, bool *truncated)
{
    QStringDecoder decoder(ENCODING, QStringConverter::Flag::ConvertInitialBom);
    QVarLengthArray<QChar, 16> out(decoder.requiredSpace(1));
    int boundary = 0;
    for (int i = 0; i < bytes.size(); ++i) {
        const QChar *end = decoder.appendToBuffer(out.data(), QByteArrayView(bytes.constData() + i, 1));
        if (decoder.hasError()) {
            *truncated = false;
            return boundary;
        }
        if (end != out.data())
            boundary = i + 1;
    }
    *truncated = true;
    return boundary;
}

} // namespace

QString localeEncodingName()
{
    return QString::fromLatin1(QStringConverter::nameForEncoding(ENCODING));
}

LocaleDecoding decodeLocale(const QByteArray &bytes)
{
    // ConvertInitialBom keeps a byte-order mark in the text as U+FEFF; Stateless makes a sequence cut
    // off by the end an error too.
    QStringDecoder decoder(ENCODING,
                           QStringConverter::Flag::ConvertInitialBom | QStringConverter::Flag::Stateless);
    LocaleDecoding result;
    result.text = decoder.decode(bytes);
    if (decoder.hasError())
        result.badAt = firstBadOffset(bytes, &result.truncated);
    return result;
}

std::optional<QByteArray> encodeLocale(const QString &text)
{
    QStringEncoder encoder(ENCODING, QStringConverter::Flag::Stateless); // no byte-order mark
    QByteArray bytes = encoder.encode(text);
    if (encoder.hasError())
        return std::nullopt;
    return bytes;
}

#else

#include <QTextCodec>

namespace
{

// Only runs once decoding has failed: blocks find the region, then characters are fed one at a time
// from the last clean boundary before it.
int firstBadOffset(QTextCodec *codec, const QByteArray &bytes, bool *truncated)
{
    constexpr int BLOCK = 64 * 1024;
    int cleanAt = 0;
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    for (int from = 0; from < bytes.size(); from += BLOCK) {
        codec->toUnicode(bytes.constData() + from, qMin(BLOCK, bytes.size() - from), &state);
        if (state.invalidChars > 0)
            break;
        if (state.remainingChars == 0)
            cleanAt = qMin(from + BLOCK, bytes.size());
    }
    QTextCodec::ConverterState fine(QTextCodec::IgnoreHeader);
    int boundary = cleanAt;
    for (int i = cleanAt; i < bytes.size(); ++i) {
        codec->toUnicode(bytes.constData() + i, 1, &fine);
        if (fine.invalidChars > 0) {
            *truncated = false;
            return boundary;
        }
        if (fine.remainingChars == 0)
            boundary = i + 1;
    }
    *truncated = true;
    return boundary;
}

} // namespace

QString localeEncodingName()
{
    return QString::fromLatin1(QTextCodec::codecForLocale()->name());
}

LocaleDecoding decodeLocale(const QByteArray &bytes)
{
    QTextCodec *codec = QTextCodec::codecForLocale();
    // IgnoreHeader keeps a byte-order mark in the text as U+FEFF instead of dropping it.
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    LocaleDecoding result;
    result.text = codec->toUnicode(bytes.constData(), bytes.size(), &state);
    if (state.invalidChars > 0 || state.remainingChars > 0)
        result.badAt = firstBadOffset(codec, bytes, &result.truncated);
    return result;
}

std::optional<QByteArray> encodeLocale(const QString &text)
{
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader); // no byte-order mark
    QByteArray bytes = QTextCodec::codecForLocale()->fromUnicode(text.constData(), text.size(), &state);
    if (state.invalidChars > 0)
        return std::nullopt;
    return bytes;
}

#endif
