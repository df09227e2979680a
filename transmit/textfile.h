// transmit/textfile.h — reading files the way the quick-send table needs them: whole, or piece by piece
// as bytes or as strictly decoded text.
#pragma once

#include "persist/failure.h"

#include <QByteArray>
#include <QFile>
#include <QString>

class FileError : public Failure
{
public:
    using Failure::Failure;
    const char *typeName() const override { return "FileError"; }
};

// A regular file read from its start in pieces, up to the size it had when it was opened. It may be
// opened on one thread and read on another, one at a time.
class FileReader
{
public:
    // FileError (with the system's words) when it cannot be opened, including a folder, a device or a
    // pipe, which would read as empty or never end.
    explicit FileReader(const QString &path);

    QString path() const { return _path; }
    qint64 size() const { return _size; }
    bool atEnd() const { return _position >= _size; }
    // Up to `max` bytes from where the last piece ended, empty at the end. FileError when the read fails
    // or the file has become shorter than it was.
    QByteArray read(qsizetype max);
    void rewind();

private:
    QString _path;
    QFile _file;
    qint64 _size = 0;
    qint64 _position = 0;
};

// A file's text read in pieces: decoded strictly in the locale's encoding, with every CR LF pair and
// every lone CR turned into LF, and no byte-order mark skipped. A character or a CR LF pair split
// between two pieces of the file comes out as if the file had been read whole.
class TextReader
{
public:
    explicit TextReader(FileReader &file) : _file(file) {}

    bool atEnd() const { return _file.atEnd() && _carry.isEmpty(); }
    // The text of up to `maxBytes` more bytes of the file. FileError, naming the encoding and the place
    // in the file, on a sequence that does not decode.
    QString read(qsizetype maxBytes);
    void rewind();

private:
    FileReader &_file;
    QByteArray _carry;     // the start of a character whose end is in the next piece
    qint64 _carryAt = 0;   // where _carry starts in the file
    bool _afterCr = false; // the last text given ended with a CR, so a leading LF belongs to it
};

// Strict decoding in the locale's text encoding (UTF-8 on Linux); FileError on an invalid sequence.
// No byte-order mark is skipped.
QString decodeLocaleStrict(const QByteArray &bytes);
