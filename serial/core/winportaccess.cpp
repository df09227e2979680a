// serial/core/winportaccess.cpp — presence, the busy probe and the refusal hint for COM ports.
#include "serial/core/winportaccess.h"
#include "serial/core/winport.h"
#include "serial/core/winportlist.h"

#include <windows.h>

namespace serialcore
{
namespace
{

// Answers whether a COM port is mapped, whether it can be opened now, and what to tell the user
// after a refused open. The presence check reads names through mappedPortNames() and opens no
// device, while the in-use probe really opens the port for a moment. Names are held as UTF-8 and
// become UTF-16 just before the Windows calls.
std::wstring wide(const std::string &text)
{
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring out(std::size_t(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), out.data(), size);
    return out;
}

} // namespace

bool isComPortPresent(const std::string &name)
{
    const std::string prefix = "\\\\.\\";
    // The mapped names are bare, so "\\.\COM3" is cut to "COM3" first; the comparison ignores
    // case, so "com3" matches too.
    const std::string bare = name.compare(0, prefix.size(), prefix) == 0 ? name.substr(prefix.size()) : name;
    for (const std::string &mapped : mappedPortNames()) {
        if (CompareStringOrdinal(wide(mapped).c_str(), -1, wide(bare).c_str(), -1, TRUE) == CSTR_EQUAL)
            return true;
    }
    return false;
}

bool isComPortInUse(const std::string &name)
{
    if (name.empty())
        return true;
    // Share mode 0 asks for exclusive use.
    const HANDLE handle = CreateFileW(wide(deviceNameFor(name)).c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                      nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return true;
    CloseHandle(handle);
    return false;
}

std::string openRefusalHint(unsigned long error, const std::string &device)
{
    if (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION)
        return std::string();
    return device + " is open in another program: close it there, then open it here.";
}

} // namespace serialcore
