// transmit/textfile.cpp — reading whole files the way the quick-send table needs them.
#include "transmit/textfile.h"

#include <QFile>
#include <QFileInfo>
#include <QTextCodec>

#include <cerrno>
#include <cstring>

namespace
{

[[noreturn]] void fail(const QString &reason, const QString &path)
{
    throw FileError(QStringLiteral("%1: '%2'").arg(reason, path));
}

// Where the first bad sequence starts, for the message. Only runs once decoding has failed: blocks
// find the region, then characters are fed one at a time from the last clean boundary before it.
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

QByteArray readWholeFile(const QString &path)
{
    // On Linux a folder opens for reading and then reads as empty: refuse it first. A device or a pipe
    // would be read until it ends, which may be never, on the thread that runs the window.
    const QFileInfo info(path);
    if (info.isDir())
        fail(QString::fromLocal8Bit(std::strerror(EISDIR)), path);
    if (info.exists() && !info.isFile())
        fail(QStringLiteral("Not a regular file"), path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(file.errorString(), path);
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        fail(file.errorString(), path);
    return bytes;
}

QString decodeLocaleStrict(const QByteArray &bytes)
{
    QTextCodec *codec = QTextCodec::codecForLocale();
    // IgnoreHeader keeps a byte-order mark in the text as U+FEFF instead of dropping it.
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    QString text = codec->toUnicode(bytes.constData(), bytes.size(), &state);
    if (state.invalidChars == 0 && state.remainingChars == 0)
        return text;
    bool truncated = false;
    const int at = firstBadOffset(codec, bytes, &truncated);
    const QString byte =
        QString::number(uchar(bytes.at(qMin(at, bytes.size() - 1))), 16).rightJustified(2, '0');
    throw FileError(
        QStringLiteral("'%1' codec can't decode byte 0x%2 in position %3: %4")
            .arg(QString::fromLatin1(codec->name()), byte, QString::number(at),
                 truncated ? QStringLiteral("unexpected end of data") : QStringLiteral("invalid data")));
}

QString normalizeLineEnds(const QString &text)
{
    QString out = text;
    out.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    out.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return out;
}

QString readLocaleTextFile(const QString &path)
{
    return normalizeLineEnds(decodeLocaleStrict(readWholeFile(path)));
}
