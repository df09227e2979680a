// persist/settingsfile.h — reading a file that the program keeps, whatever stands at its path.
#pragma once

#include "persist/failure.h"

#include <QByteArray>
#include <QString>

// The whole file at `path`, of at most `limit` bytes. A pipe, a device or a folder in the file's place
// is refused before a byte is read, and never blocks: the file is opened without waiting and asked what
// it is once open, so nothing can take its place between the look and the read. Throws Failure with
// the reason alone; the caller says which file it was.
QByteArray readSettingsFile(const QString &path, qint64 limit);
