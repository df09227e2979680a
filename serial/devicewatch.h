// serial/devicewatch.h — what "the same device" is when a port's device went away, and whether it is
// back. A USB device is its /dev/serial/by-id entry, which still names the board when it returns under
// another tty name and does not name another board that takes its old one. A pseudo-terminal is the
// symlinks its path leads through: the kernel gives a freed number to the next terminal opened, which
// may be a shell of the user's, so only a link made anew brings it back. Any other device is its path,
// a symlink followed at every look.
#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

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

// A symlink as found at one look. A link made anew (by udev, socat or ln -sf) differs in its inode,
// its change time or its target, even when it names the same target as before.
struct LinkStamp {
    quint64 inode = 0;
    qint64 changedNs = 0;
    QByteArray target; // as written in the link

    bool operator==(const LinkStamp &other) const
    {
        return inode == other.inode && changedNs == other.changedNs && target == other.target;
    }
    bool operator!=(const LinkStamp &other) const { return !(*this == other); }
};

// The symlinks a path leads through, from the path itself on; empty for a path that is no link.
std::vector<LinkStamp> linksAlong(const QString &path);

extern const QString SERIAL_BY_ID_DIR; // "/dev/serial/by-id"

// A device as it was opened.
struct DeviceIdentity {
    QString path;                 // as the port was named
    QString byId;                 // the name of its entry in the by-id folder; empty when it has none
    NodeId node;                  // where the path led when the port opened
    bool pseudoTerminal = false;  // one without a by-id entry, as every real one is
    std::vector<LinkStamp> links; // of a pseudo-terminal: those along its path when the port opened

    // False for a pseudo-terminal named by its own node, /dev/pts/N: no link can be made anew there,
    // and the next terminal to take its number is another one.
    bool canReturn() const { return !pseudoTerminal || !links.empty(); }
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
    // ("/dev/ttyUSB1"). A pseudo-terminal is back once the links along its path differ from those it
    // was opened through, whatever node they lead to.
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
