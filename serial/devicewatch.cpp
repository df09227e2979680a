// serial/devicewatch.cpp — recognising a lost device when it comes back.
#include "serial/devicewatch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <utility>

#ifdef _WIN32
#include "serial/core/winportaccess.h"
#else
#include <sys/stat.h>
#endif

// Takes a device's identity while it is open and later tells when that device can be opened again.
// The owner calls look() repeatedly; a path it returns is worth an open, and a failed open goes to
// refused(), which holds the message back for a while. Both share the time of the first refusal,
// which look() clears when the device vanishes.
const QString SERIAL_BY_ID_DIR = QStringLiteral("/dev/serial/by-id");

NodeId nodeAt(const QString &path)
{
#ifdef _WIN32
    // A COM port has no file system node: it is there while the system maps it, and a device that
    // returns gets its old name back.
    if (path.isEmpty() || !serialcore::isComPortPresent(path.toStdString()))
        return {};
    // Every mapped port gets this same node, so here equality says only that both are present.
    return {0, 0, true};
#else
    struct stat st;
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return {st.st_dev, st.st_ino, true};
#endif
}

DeviceIdentity identifyDevice(const QString &path, const QString &byIdDir)
{
    DeviceIdentity identity{path, QString(), nodeAt(path)};
    if (!identity.node.valid)
        return identity;
    const QDir dir(byIdDir);
    for (const QString &name : dir.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        if (nodeAt(dir.filePath(name)) == identity.node) {
            identity.byId = name;
            break;
        }
    }
    return identity;
}

DeviceWatch::DeviceWatch(DeviceIdentity lost, QString byIdDir)
    : _lost(std::move(lost)), _byIdDir(std::move(byIdDir))
{
}

QString DeviceWatch::look()
{
    const QString where = _lost.byId.isEmpty() ? _lost.path : QDir(_byIdDir).filePath(_lost.byId);
    const NodeId node = nodeAt(where);
    if (!node.valid) {
        _seenGone = true;
        _refusedSince = -1;
        return QString();
    }
    // A replugged device may get its old node again, so an equal node counts once an absence was
    // seen; a different node counts at once.
    if (!_seenGone && node == _lost.node)
        return QString();
    if (where == _lost.path || nodeAt(_lost.path) == node)
        return _lost.path;
    return QFileInfo(where).canonicalFilePath();
}

bool DeviceWatch::refused(qint64 nowMs)
{
    if (_refusedSince < 0)
        _refusedSince = nowMs;
    // With a first refusal at 5000 ms, the first call at 6000 ms or later returns true.
    if (_told || nowMs - _refusedSince < REFUSAL_GRACE_MS)
        return false;
    _told = true;
    return true;
}
