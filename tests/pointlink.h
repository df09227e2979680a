// tests/pointlink.h — a device's link re-pointed as udev does it, for the tests and the benchmark of
// reconnecting.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdio>

#include <unistd.h>

// Points `link` at `target` (kept as given, relative or not), replacing it in one step as udev does.
inline bool pointLink(const QString &link, const QString &target)
{
    const QByteArray fresh = QFile::encodeName(link + QStringLiteral(".new"));
    ::unlink(fresh.constData());
    return ::symlink(QFile::encodeName(target).constData(), fresh.constData()) == 0 &&
           std::rename(fresh.constData(), QFile::encodeName(link).constData()) == 0;
}
