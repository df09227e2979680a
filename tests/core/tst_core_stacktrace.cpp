// tests/core/tst_core_stacktrace.cpp — the error log's stack trace: its innermost line is the caller
// and `skip` drops frames. Built natively and for Windows, where it runs under Wine.
#define DOCTEST_CONFIG_IMPLEMENT_WITH_MAIN
#include "persist/stacktrace.h"

#include <doctest/doctest.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include <cstdint>
#include <sstream>
#include <vector>

// Outside an anonymous namespace and never inlined, so that each is a frame of its own and its name
// is one the dynamic symbol table holds. The empty asm keeps the call from becoming a jump.
__attribute__((noinline)) std::string traceFromHere(int skip)
{
    std::string trace = captureStackTrace(skip);
    asm volatile("" ::: "memory");
    return trace;
}

__attribute__((noinline)) std::string traceFromCaller()
{
    std::string trace = traceFromHere(1);
    asm volatile("" ::: "memory");
    return trace;
}

namespace
{

std::vector<std::string> linesOf(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

#ifdef _WIN32
std::string exePath()
{
    wchar_t path[MAX_PATH];
    const DWORD size = GetModuleFileNameW(nullptr, path, MAX_PATH);
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, path, int(size), nullptr, 0, nullptr, nullptr);
    std::string out(std::size_t(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, path, int(size), out.data(), bytes, nullptr, nullptr);
    return out;
}

// The offset of a line "  <this exe>+0x<offset>", or -1 for a line of another module.
long long exeOffset(const std::string &line)
{
    const std::string prefix = "  " + exePath() + "+0x";
    if (line.compare(0, prefix.size(), prefix) != 0)
        return -1;
    return std::stoll(line.substr(prefix.size()), nullptr, 16);
}

// Whether `line` is a frame of this exe inside the first 512 bytes of `function`.
bool isFrameIn(const std::string &line, const void *function)
{
    const long long start = (long long)(std::uintptr_t(function) - std::uintptr_t(GetModuleHandleW(nullptr)));
    const long long offset = exeOffset(line);
    return offset > start && offset < start + 512;
}

long long exeImageSize()
{
    const auto *base = reinterpret_cast<const char *>(GetModuleHandleW(nullptr));
    const auto *dos = reinterpret_cast<const IMAGE_DOS_HEADER *>(base);
    return reinterpret_cast<const IMAGE_NT_HEADERS *>(base + dos->e_lfanew)->OptionalHeader.SizeOfImage;
}
#else
bool isFrameIn(const std::string &line, const char *functionName)
{
    // "binary: traceFromHere[abi:cxx11](int)+0x9": the name may carry an ABI tag.
    return line.find(std::string(": ") + functionName) != std::string::npos;
}
#endif

} // namespace

TEST_CASE("every line is an indented frame, the outermost first")
{
    const std::string trace = traceFromHere(0);
    REQUIRE(!trace.empty());
    CHECK(trace.back() == '\n');
    const auto lines = linesOf(trace);
    for (const std::string &line : lines) {
        CAPTURE(line);
        CHECK(line.size() > 2);
        CHECK(line.compare(0, 2, "  ") == 0);
    }
#ifdef _WIN32
    CHECK(lines.front() == "  (function names are not available on Windows: each frame is module+offset)");
    // Every frame of this exe lies inside its image (a null frame would not).
    for (const std::string &line : lines) {
        CAPTURE(line);
        CHECK(exeOffset(line) < exeImageSize());
    }
#endif
}

TEST_CASE("the innermost frame is the caller; skip drops the innermost frames")
{
    const auto own = linesOf(traceFromHere(0));
    const auto skipped = linesOf(traceFromCaller());
    REQUIRE(own.size() >= 2);
    REQUIRE(skipped.size() >= 2);
    CAPTURE(own.back());
    CAPTURE(skipped.back());
#ifdef _WIN32
    CHECK(isFrameIn(own.back(), reinterpret_cast<const void *>(&traceFromHere)));
    CHECK(isFrameIn(skipped.back(), reinterpret_cast<const void *>(&traceFromCaller)));
#else
    CHECK(isFrameIn(own.back(), "traceFromHere"));
    CHECK(isFrameIn(skipped.back(), "traceFromCaller"));
#endif
    // traceFromCaller's own frame replaces traceFromHere's, and nothing outside moved.
    CHECK(skipped.size() == own.size());
}
