// serial/core/winportaccess.h — what the port list and a refused open ask about a COM port on Windows,
// where a port is either free or held by one program, and no group or mode decides who may open it.
#pragma once

#include <string>

namespace serialcore
{

// Whether the system maps this port now ("COM3" or "\\.\COM3"): the registry's device map only,
// cheap enough for every look of a watch waiting for a device to return.
bool isComPortPresent(const std::string &name);
// True when the port cannot be opened now: missing, or held by another program. Windows opens a COM
// port for one program at a time, so the probe opens it and closes it at once; a port held elsewhere
// refuses that open and is not touched.
bool isComPortInUse(const std::string &name);
// The line shown under a refused open's message: "access denied" on a COM port means another program
// has it open. Empty for any other error.
std::string openRefusalHint(unsigned long error, const std::string &device);

} // namespace serialcore
