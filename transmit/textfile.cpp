// transmit/textfile.cpp — reading files whole or piece by piece, as bytes or as strictly decoded text.
#include "transmit/textfile.h"

#include "transmit/localeencoding.h"

#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <utility>

namespace
{

// Longer than any character of a locale's encoding: a cut-off sequence longer than this is no
// character split between two pieces.
constexpr qsizetype MAX_CHARACTER_BYTES = 8;

[[noreturn]] void fail(const QString &reason, const QString &path)
{
    throw FileError(QStringLiteral("%1: '%2'").arg(reason, path));
}

// `decoded` failed on `bytes`, which start at `base` in the text.
[[noreturn]] void failDecoding(const QByteArray &bytes, const LocaleDecoding &decoded, qint64 base)
{
    const int at = decoded.badAt;
    const QString byte =
        QString::number(uchar(bytes.at(qMin(at, bytes.size() - 1))), 16).rightJustified(2, '0');
    throw FileError(QStringLiteral("'%1' codec can't decode byte 0x%2 in position %3: %4")
                        .arg(localeEncodingName(), byte, QString::number(base + at),
                             decoded.truncated ? QStringLiteral("unexpected end of data")
                                               : QStringLiteral("invalid data")));
}

} // namespace

FileReader::FileReader(const QString &path) : _path(path), _file(path)
{
    // On Linux a folder opens for reading and then reads as empty: refuse it first. A device or a pipe
    // would be read until it ends, which may be never.
    const QFileInfo info(path);
    if (info.isDir())
        fail(QString::fromLocal8Bit(std::strerror(EISDIR)), path);
    if (info.exists() && !info.isFile())
        fail(QStringLiteral("Not a regular file"), path);
    // Unbuffered: pieces are large already, and each read asks the file, so a file cut short is seen.
    if (!_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        fail(_file.errorString(), path);
    _size = _file.size();
}

QByteArray FileReader::read(qsizetype max)
{
    const qint64 wanted = qMin(qint64(max), _size - _position);
    if (wanted <= 0)
        return QByteArray();
    QByteArray bytes = _file.read(wanted);
    if (_file.error() != QFileDevice::NoError)
        fail(_file.errorString(), _path);
    if (bytes.size() < wanted)
        fail(QStringLiteral("The file became shorter while it was read"), _path);
    _position += bytes.size();
    return bytes;
}

void FileReader::rewind()
{
    if (!_file.seek(0))
        fail(_file.errorString(), _path);
    _position = 0;
}

QString TextReader::read(qsizetype maxBytes)
{
    const qint64 base = _carryAt;
    const QByteArray bytes = _carry + _file.read(maxBytes);
    _carry.clear();
    LocaleDecoding decoded = decodeLocale(bytes);
    if (decoded.badAt >= 0) {
        // Cut off by the end of the piece only: its end comes with the next one.
        if (!decoded.truncated || _file.atEnd() || bytes.size() - decoded.badAt > MAX_CHARACTER_BYTES)
            failDecoding(bytes, decoded, base);
        _carry = bytes.mid(decoded.badAt);
        decoded = decodeLocale(bytes.left(decoded.badAt));
    }
    _carryAt = base + bytes.size() - _carry.size();

    QString text(decoded.text.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (const QChar c : std::as_const(decoded.text)) {
        if (c == QLatin1Char('\n') && _afterCr) {
            _afterCr = false;
            continue;
        }
        _afterCr = c == QLatin1Char('\r');
        *out++ = _afterCr ? QChar(QLatin1Char('\n')) : c;
    }
    text.truncate(int(out - text.constData()));
    return text;
}

void TextReader::rewind()
{
    _file.rewind();
    _carry.clear();
    _carryAt = 0;
    _afterCr = false;
}

QString decodeLocaleStrict(const QByteArray &bytes)
{
    LocaleDecoding decoded = decodeLocale(bytes);
    if (decoded.badAt >= 0)
        failDecoding(bytes, decoded, 0);
    return std::move(decoded.text);
}
