// persist/savefile.cpp
#include "persist/savefile.h"

#include "log/file/appendfile.h"

#include <QFileInfo>
#include <QSaveFile>

namespace
{

// As many links as the system itself follows before it gives up on a loop.
const int LINKS_FOLLOWED_MAX = 40;

} // namespace

QString fileWrittenThrough(const QString &path, QString *error)
{
    QString reason;
    QFileInfo info(path);
    int links = 0;
    for (; info.isSymbolicLink() && reason.isEmpty(); ++links) {
        if (links == LINKS_FOLLOWED_MAX)
            reason = QStringLiteral("Too many levels of symbolic links");
        else
            info.setFile(info.symLinkTarget());
    }
    // Whether a link was followed, not whether the path reads the same: on Windows the path comes
    // with native separators and the file's info gives it back with forward ones.
    const bool linked = links > 0;
    const QString target = linked ? info.filePath() : path;
    if (reason.isEmpty() && linked && !info.exists())
        reason = QStringLiteral("It links to '%1', which does not exist").arg(target);
    if (reason.isEmpty()) {
        reason = logFileRefusal(target);
        if (!reason.isEmpty() && linked)
            reason += QStringLiteral(": '%1'").arg(target);
    }
    if (reason.isEmpty())
        return target;
    if (error)
        *error = reason;
    return QString();
}

bool saveFileAtomically(const QString &path, const QByteArray &bytes, QString *error)
{
    bool given = false;
    return saveFileAtomically(
        path,
        [&] {
            const bool first = !given;
            given = true;
            return first ? bytes : QByteArray();
        },
        error);
}

bool saveFileAtomically(const QString &path, const std::function<QByteArray()> &nextPiece, QString *error)
{
    const QString target = fileWrittenThrough(path, error);
    if (target.isEmpty())
        return false;
    QSaveFile file(target);
    // Unbuffered: a buffered write that fails only when commit() flushes it is not reported by
    // QSaveFile, which would then put an empty file in place of the old one on a full disk.
    bool written = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    while (written) {
        const QByteArray piece = nextPiece();
        if (piece.isEmpty())
            break;
        written = file.write(piece) == piece.size();
    }
    if (written && file.commit())
        return true;
    if (error)
        *error = file.errorString();
    return false;
}
