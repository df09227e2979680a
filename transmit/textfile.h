// transmit/textfile.h — reading whole files the way the quick-send table needs them.
#pragma once

#include "persist/failure.h"

#include <QByteArray>
#include <QString>

class FileError : public Failure
{
public:
    using Failure::Failure;
    const char *typeName() const override { return "FileError"; }
};

// The whole file as bytes; FileError (with the system's words) when it cannot be opened or read,
// including a folder.
QByteArray readWholeFile(const QString &path);
// Strict decoding in the locale's text encoding (UTF-8 on Linux); FileError on an invalid sequence.
// No byte-order mark is skipped.
QString decodeLocaleStrict(const QByteArray &bytes);
// CR LF and lone CR become LF.
QString normalizeLineEnds(const QString &text);
// readWholeFile, decodeLocaleStrict, normalizeLineEnds.
QString readLocaleTextFile(const QString &path);
