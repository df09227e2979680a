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
#include <sys/sysmacros.h>
#include <unistd.h>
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

namespace
{

#ifndef _WIN32
// As many links as the kernel follows in one path before it gives up with ELOOP.
const size_t MOST_LINKS = 40;

// Unix98 pseudo-terminal slaves, /dev/pts/N, wherever a devpts is mounted: character majors 136 to 143.
bool isPseudoTerminal(const QString &path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISCHR(st.st_mode))
        return false;
    return major(st.st_rdev) >= 136 && major(st.st_rdev) <= 143;
}
#endif

} // namespace

std::vector<LinkStamp> linksAlong(const QString &path)
{
    std::vector<LinkStamp> links;
#ifndef _WIN32
    QByteArray at = QFile::encodeName(path);
    struct stat st;
    while (links.size() < MOST_LINKS && ::lstat(at.constData(), &st) == 0 && S_ISLNK(st.st_mode)) {
        QByteArray target(int(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        const ssize_t length = ::readlink(at.constData(), target.data(), size_t(target.size()));
        if (length < 0 || length >= target.size()) // gone or replaced meanwhile: the next look sees it
            break;
        target.truncate(int(length));
        links.push_back(
            {quint64(st.st_ino), qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec, target});
        const int slash = at.lastIndexOf('/');
        at = target.startsWith('/') || slash < 0 ? target : at.left(slash + 1) + target;
    }
#else
    Q_UNUSED(path);
#endif
    return links;
}

DeviceIdentity identifyDevice(const QString &path, const QString &byIdDir)
{
    DeviceIdentity identity;
    identity.path = path;
    identity.node = nodeAt(path);
    if (!identity.node.valid)
        return identity;
    const QDir dir(byIdDir);
    for (const QString &name : dir.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        if (nodeAt(dir.filePath(name)) == identity.node) {
            identity.byId = name;
            return identity;
        }
    }
#ifndef _WIN32
    if (isPseudoTerminal(path)) {
        identity.pseudoTerminal = true;
        identity.links = linksAlong(path);
    }
#endif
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
    if (_lost.pseudoTerminal)
        return linksAlong(_lost.path) != _lost.links ? _lost.path : QString();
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
