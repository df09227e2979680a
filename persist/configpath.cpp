// persist/configpath.cpp — where the settings folder is and making sure it exists.
#include "persist/configpath.h"

#include <QDir>
#include <QFileInfo>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace
{

QString decideRoot()
{
#ifdef Q_OS_WIN
    // The settings travel with the installation. Asked of the system directly, because the error log
    // wants its path before any Qt application object exists.
    wchar_t buffer[32768];
    const DWORD length = GetModuleFileNameW(nullptr, buffer, DWORD(sizeof buffer / sizeof buffer[0]));
    const QString exe = QString::fromWCharArray(buffer, int(length));
    const QString resolved = QFileInfo(exe).canonicalFilePath();
    return QFileInfo(resolved.isEmpty() ? exe : resolved).absolutePath() + QStringLiteral("/Settings");
#else
    return QDir::homePath() + QStringLiteral("/.kolvane");
#endif
}

} // namespace

QString config_root()
{
    static const QString root = decideRoot();
    return root;
}

bool ensure_root()
{
    const QString root = config_root();
    if (QFileInfo(root).isDir())
        return true;
    // mkpath fails (without throwing) when a plain file is in the way or a parent is read-only;
    // the caller then fails on the file itself, with its own handling.
    return QDir().mkpath(root) && QFileInfo(root).isDir();
}

QString get_config_path(const QString &file_name)
{
    ensure_root();
    return QDir::toNativeSeparators(config_root() + QLatin1Char('/') + file_name);
}
