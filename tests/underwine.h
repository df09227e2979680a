// tests/underwine.h — whether a suite runs under Wine, where a few Windows behaviours differ from
// Windows itself and a suite skips what only Windows does.
#pragma once

#ifdef _WIN32
#include <windows.h>

// Wine's own ntdll says who it is; Windows' has no such export.
inline bool runsUnderWine()
{
    return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}
#else
inline bool runsUnderWine()
{
    return false;
}
#endif
