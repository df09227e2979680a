// persist/stacktrace.h — the current call stack as text, for the error log. No Qt in it: the Windows
// form is cross-built and tested under Wine with the serial core.
#pragma once

#include <string>

// The current call stack as text, outermost call first, one frame per line, each line "  " + frame +
// "\n"; `skip` drops that many innermost frames besides this function's own. A frame reads
// "binary: function+0x12" on Linux. On Windows it reads "C:\...\kolvane.exe+0x1a2b", and a first line
// says that function names are not available there.
std::string captureStackTrace(int skip = 0);
