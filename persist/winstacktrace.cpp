// persist/winstacktrace.cpp — the call stack from CaptureStackBackTrace, each frame as its module and
// the offset in it. Function names would take DbgHelp and a PDB, which a mingw build does not write;
// the log says so instead of showing "??" on every line. An offset is turned into a name with the
// build's own tools (addr2line -e kolvane.exe, after adding the module's image base).
#include "persist/stacktrace.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>

namespace
{

std::string utf8Of(const wchar_t *text)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1)
        return std::string();
    std::string out(std::size_t(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
    out.resize(std::size_t(size - 1));
    return out;
}

// "C:\Program Files\Kolvane\kolvane.exe+0x1a2b", or the bare address outside every module.
std::string frameText(void *address)
{
    char offset[32];
    HMODULE module = nullptr;
    wchar_t path[MAX_PATH];
    const DWORD flags = GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT;
    if (!GetModuleHandleExW(flags, static_cast<LPCWSTR>(address), &module) ||
        GetModuleFileNameW(module, path, MAX_PATH) == 0) {
        std::snprintf(offset, sizeof offset, "0x%llx",
                      static_cast<unsigned long long>(std::uintptr_t(address)));
        return offset;
    }
    const auto distance = std::uintptr_t(address) - std::uintptr_t(module);
    std::snprintf(offset, sizeof offset, "+0x%llx", static_cast<unsigned long long>(distance));
    return utf8Of(path) + offset;
}

} // namespace

std::string captureStackTrace(int skip)
{
    // Windows before Vista takes fewer than 63 frames in one call; 62 is enough for the log.
    void *frames[62];
    const USHORT count = CaptureStackBackTrace(DWORD(1 + skip), 62, frames, nullptr);
    std::string out = "  (function names are not available on Windows: each frame is module+offset)\n";
    // The innermost call comes first; the log wants the outermost first. A walk past the stack's end
    // can give null frames (Wine does), and GetModuleHandleEx takes null for the executable.
    for (int i = int(count) - 1; i >= 0; --i) {
        if (frames[i])
            out += "  " + frameText(frames[i]) + "\n";
    }
    return out;
}
