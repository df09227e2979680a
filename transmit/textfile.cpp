// transmit/textfile.cpp — reading whole files the way the quick-send table needs them.
#include "transmit/textfile.h"

#include "transmit/localeencoding.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

namespace
{

[[noreturn]] void fail(const QString &reason, const QString &path)
{
    throw FileError(QStringLiteral("%1: '%2'").arg(reason, path));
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
    LocaleDecoding decoded = decodeLocale(bytes);
    if (decoded.badAt < 0)
        return std::move(decoded.text);
    const int at = decoded.badAt;
    const QString byte =
        QString::number(uchar(bytes.at(qMin(at, bytes.size() - 1))), 16).rightJustified(2, '0');
    throw FileError(QStringLiteral("'%1' codec can't decode byte 0x%2 in position %3: %4")
                        .arg(localeEncodingName(), byte, QString::number(at),
                             decoded.truncated ? QStringLiteral("unexpected end of data")
                                               : QStringLiteral("invalid data")));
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
