// serial/core/winportlist.h — the COM ports present on a Windows machine.
#pragma once

#include <string>
#include <vector>

namespace serialcore
{

struct PortInfo {
    std::string device;      // "COM3"
    std::string description; // "USB Serial Port (COM3)", or "n/a"
    std::string hwid;        // "USB\VID_0403&PID_6001&REV_0600", or "n/a"
};

// Every port the system maps (HARDWARE\DEVICEMAP\SERIALCOMM), with the friendly name and hardware id
// SetupAPI knows for it, sorted naturally (COM9 before COM10).
std::vector<PortInfo> listWindowsPorts();
// The names the device map holds ("COM3"), unsorted and without descriptions.
std::vector<std::string> mappedPortNames();

} // namespace serialcore
