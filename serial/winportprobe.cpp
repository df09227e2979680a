// serial/winportprobe.cpp — the busy probe behind the port list's "(Busy)" marks on Windows, where a
// COM port is held by one program at a time and no lock table exists to read: see
// serialcore::isComPortInUse.
#include "serial/portprobe.h"
#include "serial/core/winportaccess.h"

bool isPortInUse(const QString &name)
{
    return serialcore::isComPortInUse(name.toStdString());
}
