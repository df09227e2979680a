// serial/devicewatch.h — what "the same device" is when a port's device went away, and whether it is
// back. A USB device is its /dev/serial/by-id entry, which still names the board when it returns under
// another tty name and does not name another board that takes its old one. Any other device is its
// path, a symlink followed at every look.
#pragma once

#include <QString>

#include <sys/types.h>

// A file system node; an invalid one stands for "nothing there".
struct NodeId {
    dev_t device = 0;
    ino_t inode = 0;
    bool valid = false;

    bool operator==(const NodeId &other) const
    {
        return valid == other.valid && device == other.device && inode == other.inode;
    }
    bool operator!=(const NodeId &other) const { return !(*this == other); }
};

// The node a path leads to now, symlinks followed.
NodeId nodeAt(const QString &path);

extern const QString SERIAL_BY_ID_DIR; // "/dev/serial/by-id"

// A device as it was opened.
struct DeviceIdentity {
    QString path; // as the port was named
    QString byId; // the name of its entry in the by-id folder; empty when it has none
    NodeId node;  // where the path led when the port opened
};

// Taken when the port opens: once the device is gone its by-id entry is gone too.
DeviceIdentity identifyDevice(const QString &path, const QString &byIdDir = SERIAL_BY_ID_DIR);

// Waiting for a lost device to come back.
class DeviceWatch
{
public:
    // A refusal to open is told only once it has lasted this long: a node that has just appeared may
    // not carry its group and mode yet.
    static constexpr qint64 REFUSAL_GRACE_MS = 1000;

    explicit DeviceWatch(DeviceIdentity lost, QString byIdDir = SERIAL_BY_ID_DIR);

    const DeviceIdentity &lost() const { return _lost; }
    // The path to open when the device is back, else empty. The node it was lost at counts only once it
    // has been seen gone: a node left behind by a hung-up device is not the device returning. A USB
    // device back at a node its old path does not lead to is opened by the entry's target
    // ("/dev/ttyUSB1").
    QString look();
    // An open of the returned device was refused at `nowMs` (any steady clock). True once per watch:
    // when the refusal has lasted REFUSAL_GRACE_MS while the device stayed present.
    bool refused(qint64 nowMs);

private:
    DeviceIdentity _lost;
    QString _byIdDir;
    bool _seenGone = false;
    qint64 _refusedSince = -1;
    bool _told = false;
};
