// transfer/receivedname.cpp — safe and free names for received files.
#include "transfer/receivedname.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

QString safeFileName(const QString &sent, const QString &fallback)
{
    QString name =
        sent.mid(qMax(sent.lastIndexOf(QLatin1Char('/')), sent.lastIndexOf(QLatin1Char('\\'))) + 1);
    static const QString forbidden = QStringLiteral("<>:\"|?*");
    for (QChar &c : name)
        if (c.unicode() < 0x20 || forbidden.contains(c))
            c = QLatin1Char('_');
    name = name.trimmed();
    while (name.endsWith(QLatin1Char('.')))
        name.chop(1); // "." and "..", and the trailing dots Windows drops
    // Windows opens its devices under these names, whatever the folder or extension: "NUL.txt" would
    // swallow the file and report it stored.
    static const QRegularExpression device(QStringLiteral("^(con|prn|aux|nul|com[1-9]|lpt[1-9])(\\..*)?$"),
                                           QRegularExpression::CaseInsensitiveOption);
    if (device.match(name).hasMatch())
        name.prepend(QLatin1Char('_'));
    return name.isEmpty() ? fallback : name;
}

QString freeFileName(const QString &folder, const QString &name)
{
    const QDir dir(folder);
    if (!QFileInfo::exists(dir.filePath(name)))
        return name;
    // The extension is what follows the last dot, unless that dot begins the name (".profile").
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > 0 ? name.left(dot) : name;
    const QString extension = dot > 0 ? name.mid(dot) : QString();
    for (int n = 1;; ++n) {
        const QString candidate = QStringLiteral("%1 (%2)%3").arg(stem).arg(n).arg(extension);
        if (!QFileInfo::exists(dir.filePath(candidate)))
            return candidate;
    }
}
