// serial/permissionhint.cpp — the hint shown under "Permission denied" when a port will not open.
#include "serial/permissionhint.h"

#include <QFile>

#include <cerrno>
#include <vector>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

bool processHoldsGroup(gid_t gid)
{
    if (getegid() == gid)
        return true;
    const int n = getgroups(0, nullptr);
    if (n <= 0)
        return false;
    std::vector<gid_t> groups(static_cast<size_t>(n));
    const int got = getgroups(n, groups.data());
    for (int i = 0; i < got; ++i) {
        if (groups[size_t(i)] == gid)
            return true;
    }
    return false;
}

} // namespace

DeviceAccess deviceAccess(const QString &path)
{
    DeviceAccess access;
    struct stat st;
    if (stat(QFile::encodeName(path).constData(), &st) != 0)
        return access;
    access.mode = st.st_mode;
    access.inGroup = processHoldsGroup(st.st_gid);
    // getgrgid's record is static and may be overwritten by the next lookup: copy the name at once.
    const group *entry = getgrgid(st.st_gid);
    access.group = entry ? QString::fromLocal8Bit(entry->gr_name) : QString::number(st.st_gid);
    return access;
}

QString permissionHint(int err, const QString &device, const DeviceAccess &access)
{
    if (err != EACCES && err != EPERM)
        return QString();
    const bool groupReadsAndWrites = (access.mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP);
    // Joining root's group would be poor advice even where it helped.
    const bool joinable =
        !access.group.isEmpty() && access.group != QLatin1String("root") && groupReadsAndWrites;
    if (joinable && !access.inGroup)
        // The command on a line of its own: a balloon wraps a long line, and must not split it.
        return QStringLiteral("Your account may not be in the group that owns %1 (%2):\n"
                              "sudo usermod -aG %2 $USER, then log in again.")
            .arg(device, access.group);
    if (joinable)
        return QStringLiteral("Your account is in the group that owns %1 (%2) and is still refused: "
                              "a rule of the system (an ACL or a security module) denies it.")
            .arg(device, access.group);
    return QStringLiteral("No group your account could join may open %1: a udev rule or your "
                          "administrator can give you access.")
        .arg(device);
}
