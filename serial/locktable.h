// serial/locktable.h — the kernel's table of file locks, as Linux shows it in /proc/locks: how the busy
// probe sees that another opener holds a port's flock without taking the lock itself.
#pragma once

#include <QByteArray>

#include <sys/types.h>

// Whether the kernel's lock table (the text of /proc/locks) holds a flock on the file with this
// device and inode. Lines of openers still waiting for a lock ("->") do not count.
bool hasFlock(const QByteArray &procLocks, dev_t device, ino_t inode);
