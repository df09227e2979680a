// persist/savefile.cpp
#include "persist/savefile.h"

#include <QSaveFile>

bool saveFileAtomically(const QString &path, const QByteArray &bytes, QString *error)
{
    QSaveFile file(path);
    // Unbuffered: a buffered write that fails only when commit() flushes it is not reported by
    // QSaveFile, which would then put an empty file in place of the old one on a full disk.
    if (file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && file.write(bytes) == bytes.size() &&
        file.commit())
        return true;
    if (error)
        *error = file.errorString();
    return false;
}
