// serial/portprobe.h — whether a listed port is in use, found without disturbing whoever holds it.
#pragma once

#include <QString>

// True when the port cannot be opened now: it is missing, not a tty, refused to us (permission, or
// another program's TIOCEXCL), or locked by another opener as SerialPort locks its own ports.
// The probe opens the device for reading and closes it, and does nothing else: no line settings, no
// exclusive flag, no lock of its own.
bool isPortInUse(const QString &name);
