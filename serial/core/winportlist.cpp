// serial/core/winportlist.cpp — COM ports from the registry's device map, described by SetupAPI.
//
// The device map lists every port a driver created, also those of drivers that register no device
// class (and Wine's mapped ports); SetupAPI adds the names a user recognises.
#include "serial/core/winportlist.h"
#include "serial/core/naturalsort.h"

#include <windows.h>

#include <initguid.h>

#include <devguid.h>
#include <setupapi.h>

#include <algorithm>
#include <map>

namespace serialcore
{
namespace
{

// Builds the port list by joining two sources on the port name. The registry's device map decides
// which ports appear; the Ports device class only contributes a friendly name and hardware id. A
// port known to the class but not mapped is therefore left out, and a mapped port without a class
// entry stays in with "n/a" texts. Text leaves the Windows calls as UTF-16 and is stored as UTF-8.
std::string utf8(const wchar_t *text, std::size_t length)
{
    // Registry sizes may count the terminator: "COM3" stored in 10 bytes arrives as 5 characters
    // and is cut to 4.
    while (length > 0 && text[length - 1] == L'\0')
        --length;
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, int(length), nullptr, 0, nullptr, nullptr);
    std::string out(std::size_t(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, int(length), &out[0], size, nullptr, nullptr);
    return out;
}

} // namespace

std::vector<std::string> mappedPortNames()
{
    std::vector<std::string> names;
    HKEY key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ, &key) !=
        ERROR_SUCCESS)
        return names;
    for (DWORD i = 0;; ++i) {
        wchar_t valueName[256];
        wchar_t data[256];
        // Set anew on each pass, because the call overwrites both sizes with the lengths it found.
        // The name's size counts characters, the data's counts bytes.
        DWORD nameLength = 256, dataSize = sizeof data, type = 0;
        const LONG r = RegEnumValueW(key, i, valueName, &nameLength, nullptr, &type,
                                     reinterpret_cast<BYTE *>(data), &dataSize);
        if (r == ERROR_NO_MORE_ITEMS)
            break;
        // An entry that fails to read or is not a string is skipped, and the enumeration goes on
        // with the next index.
        if (r == ERROR_SUCCESS && type == REG_SZ)
            names.push_back(utf8(data, dataSize / sizeof(wchar_t)));
    }
    RegCloseKey(key);
    return names;
}

namespace
{

std::string deviceProperty(HDEVINFO set, SP_DEVINFO_DATA &info, DWORD property)
{
    wchar_t buffer[1024];
    DWORD size = 0;
    // One character of the buffer is held back for the terminator written below: at most 2046
    // bytes come in, so the highest index is 1023. A property that cannot be read gives an empty
    // text, which listWindowsPorts() turns into "n/a".
    if (!SetupDiGetDeviceRegistryPropertyW(set, &info, property, nullptr, reinterpret_cast<BYTE *>(buffer),
                                           sizeof buffer - sizeof(wchar_t), &size))
        return std::string();
    buffer[size / sizeof(wchar_t)] = L'\0';
    return utf8(buffer, wcslen(buffer)); // of a list of ids, the first and most specific
}

// Friendly name and hardware id of each port of the Ports class, by port name.
std::map<std::string, PortInfo> describedPorts()
{
    std::map<std::string, PortInfo> ports;
    const HDEVINFO set = SetupDiGetClassDevsW(&GUID_DEVCLASS_PORTS, nullptr, nullptr, DIGCF_PRESENT);
    if (set == INVALID_HANDLE_VALUE)
        return ports;
    SP_DEVINFO_DATA info{};
    // SetupAPI checks this size and refuses the structure without it.
    info.cbSize = sizeof info;
    for (DWORD i = 0; SetupDiEnumDeviceInfo(set, i, &info); ++i) {
        const HKEY key = SetupDiOpenDevRegKey(set, &info, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
        if (key == INVALID_HANDLE_VALUE)
            continue;
        wchar_t name[256];
        DWORD size = sizeof name - sizeof(wchar_t), type = 0;
        const LONG r =
            RegQueryValueExW(key, L"PortName", nullptr, &type, reinterpret_cast<BYTE *>(name), &size);
        RegCloseKey(key);
        if (r != ERROR_SUCCESS || type != REG_SZ)
            continue;
        // A registry string need not be stored with a terminator, so one is added before wcslen()
        // runs.
        name[size / sizeof(wchar_t)] = L'\0';
        PortInfo port;
        port.device = utf8(name, wcslen(name));
        port.description = deviceProperty(set, info, SPDRP_FRIENDLYNAME);
        port.hwid = deviceProperty(set, info, SPDRP_HARDWAREID);
        ports[port.device] = port;
    }
    SetupDiDestroyDeviceInfoList(set);
    return ports;
}

} // namespace

std::vector<PortInfo> listWindowsPorts()
{
    const std::map<std::string, PortInfo> described = describedPorts();
    std::vector<PortInfo> ports;
    for (const std::string &name : mappedPortNames()) {
        const auto found = described.find(name);
        PortInfo port = found != described.end() ? found->second : PortInfo{name, "", ""};
        if (port.description.empty())
            port.description = "n/a";
        if (port.hwid.empty())
            port.hwid = "n/a";
        ports.push_back(port);
    }
    std::sort(ports.begin(), ports.end(),
              [](const PortInfo &x, const PortInfo &y) { return naturalLess(x.device, y.device); });
    return ports;
}

} // namespace serialcore
