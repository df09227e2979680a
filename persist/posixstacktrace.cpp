// persist/posixstacktrace.cpp — the call stack from glibc's backtrace, with C++ names demangled.
#include "persist/stacktrace.h"

#include <cxxabi.h>
#include <execinfo.h>

#include <cstdlib>
#include <vector>

namespace
{

// "binary(mangled+0x12) [0x...]" -> "binary: demangled+0x12"
std::string readableFrame(const char *symbol)
{
    std::string text(symbol);
    const auto open = text.find('(');
    const auto plus = text.find('+', open == std::string::npos ? 0 : open);
    const auto close = text.find(')', open == std::string::npos ? 0 : open);
    if (open == std::string::npos || close == std::string::npos)
        return text;
    const std::string binary = text.substr(0, open);
    const auto nameEnd = (plus != std::string::npos && plus < close) ? plus : close;
    std::string name = text.substr(open + 1, nameEnd - open - 1);
    const std::string offset = nameEnd < close ? text.substr(nameEnd, close - nameEnd) : std::string();
    int status = 0;
    char *demangled = name.empty() ? nullptr : abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status);
    if (demangled && status == 0)
        name = demangled;
    std::free(demangled);
    if (name.empty())
        name = "??";
    return binary + ": " + name + offset;
}

} // namespace

std::string captureStackTrace(int skip)
{
    std::vector<void *> frames(128);
    const int count = backtrace(frames.data(), static_cast<int>(frames.size()));
    char **symbols = backtrace_symbols(frames.data(), count);
    // The caller's frame is the one this call returns to. Normally it comes right after this
    // function's own, but under AddressSanitizer backtrace() is an interceptor with a frame of its own.
    const void *caller = __builtin_return_address(0);
    int first = 1;
    for (int i = 0; i < count; ++i) {
        if (frames[size_t(i)] == caller) {
            first = i;
            break;
        }
    }
    std::string out;
    // backtrace lists the innermost call first; the log wants the outermost first.
    for (int i = count - 1; i >= first + skip; --i)
        out += "  " + (symbols ? readableFrame(symbols[i]) : std::string("??")) + "\n";
    std::free(symbols);
    return out;
}
