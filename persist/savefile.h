// persist/savefile.h — replacing a file whole or not at all.
#pragma once

#include <QByteArray>
#include <QString>

// Writes bytes to a temporary file beside `path` and renames it over `path`, so a failed or
// interrupted save leaves the old file whole. False with the reason in `error` on failure.
bool saveFileAtomically(const QString &path, const QByteArray &bytes, QString *error);
