// serial/permissionhint.h — a short text that tells a user refused by a port's permissions why, and what
// to do about it: most often, join the group that owns the device.
#pragma once

#include <QString>

#include <sys/types.h>

// What decides whether this process may open a device: its group, its mode, and whether the process
// already holds that group. An empty group means the device could not be examined.
struct DeviceAccess {
    QString group;
    mode_t mode = 0;
    bool inGroup = false;
};

// The device's access as seen by this process (stat, getgrgid, the process's groups).
DeviceAccess deviceAccess(const QString &path);

// The hint for an open of `device` that failed with `err`; empty unless err is EACCES or EPERM.
QString permissionHint(int err, const QString &device, const DeviceAccess &access);
