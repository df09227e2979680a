// persist/savefile.h — replacing a file whole or not at all, and never what is not a file.
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// The regular file that writing to `path` changes: `path` itself, or the final target of the symbolic
// links at `path`, so that a link (a dotfile kept elsewhere) stays a link. A missing `path` is a file
// still to be made. Empty with the reason in `error` when it is a folder, a device, a pipe or a socket,
// or when the links lead to nothing.
QString fileWrittenThrough(const QString &path, QString *error);
// Writes bytes to a temporary file beside the file that `path` names (fileWrittenThrough) and renames
// it over that file, so a failed or interrupted save leaves the old file whole. False with the reason in
// `error` on failure, or when `path` names no regular file.
bool saveFileAtomically(const QString &path, const QByteArray &bytes, QString *error);
// The same for bytes made a piece at a time, so that a large file is never held whole: `nextPiece` is
// called until it gives an empty piece, and each piece is written before the next is made.
bool saveFileAtomically(const QString &path, const std::function<QByteArray()> &nextPiece, QString *error);
