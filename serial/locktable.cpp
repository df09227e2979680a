// serial/locktable.cpp — reading the kernel's table of file locks.
#include "serial/locktable.h"

#include <QList>

#include <sys/sysmacros.h>

namespace
{

// "00:1a:3": major and minor in hexadecimal, the inode in decimal.
bool sameFile(const QByteArray &field, dev_t device, ino_t inode)
{
    const QList<QByteArray> parts = field.split(':');
    // "08:01:5678" gives major 8, minor 1 and inode 5678; a field such as "1:" splits into two
    // parts and is rejected here.
    if (parts.size() != 3)
        return false;
    bool okMajor = false, okMinor = false, okInode = false;
    const uint majorNumber = parts[0].toUInt(&okMajor, 16);
    const uint minorNumber = parts[1].toUInt(&okMinor, 16);
    const qulonglong inodeNumber = parts[2].toULongLong(&okInode, 10);
    return okMajor && okMinor && okInode && majorNumber == major(device) && minorNumber == minor(device) &&
           inodeNumber == inode;
}

} // namespace

bool hasFlock(const QByteArray &procLocks, dev_t device, ino_t inode)
{
    for (const QByteArray &line : procLocks.split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        // The size test protects fields[1] and drops the empty piece after the last newline. A
        // held lock reads "1: FLOCK ADVISORY WRITE ...", so its kind is the second field.
        if (fields.size() < 6 || fields.contains("->") || fields[1] != "FLOCK")
            continue;
        // Fields are tried in turn instead of relying on a fixed column.
        for (const QByteArray &field : fields)
            if (sameFile(field, device, inode))
                return true;
    }
    return false;
}
