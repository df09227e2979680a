// bench/terminal.cpp — what the terminal engine (parser and screen, no drawing) costs on a device's log:
// 20 MiB of lines such as "T=000123.456 ADC0=0x1A2B ADC1=0x3C4D STATE=RUN", their numbers changing,
// plain and with colour sequences around the fields, fed in 4 KiB chunks as the port hands them over,
// the history and the rows to repaint taken after each chunk as the view does. Per screen size and
// text: MiB/s and history lines/s, the best of three runs.
// Usage: terminal [MiB]   (default 20)
#include "terminal/terminalscreen.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{

std::string deviceLog(size_t bytes, bool colour)
{
    std::string log;
    log.reserve(bytes + 256);
    char line[256];
    for (unsigned i = 0; log.size() < bytes; ++i) {
        const unsigned adc0 = (i * 2654435761u) >> 16;
        const unsigned adc1 = (i * 40503u + 7) & 0xFFFF;
        const char *state = i % 7 == 0 ? "IDLE" : "RUN";
        if (colour)
            std::snprintf(
                line, sizeof line,
                "\033[36mT=%06u.%03u\033[0m \033[32mADC0=0x%04X\033[0m \033[1;33mADC1=0x%04X\033[0m "
                "STATE=\033[%sm%s\033[0m\r\n",
                i / 1000, i % 1000, adc0, adc1, i % 7 == 0 ? "31" : "1;32", state);
        else
            std::snprintf(line, sizeof line, "T=%06u.%03u ADC0=0x%04X ADC1=0x%04X STATE=%s\r\n", i / 1000,
                          i % 1000, adc0, adc1, state);
        log += line;
    }
    return log;
}

struct Figures {
    double mibPerSecond;
    double linesPerSecond;
};

Figures run(const std::string &log, int cols, int rows)
{
    TerminalScreen screen(cols, rows);
    size_t lines = 0;
    size_t dirty = 0;
    const auto start = std::chrono::steady_clock::now();
    for (size_t at = 0; at < log.size(); at += 4096) {
        screen.feed(log.data() + at, std::min<size_t>(4096, log.size() - at));
        lines += screen.takeHistory().size();
        dirty += screen.takeDirtyRows().size();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (dirty == 0)
        std::abort();
    return {double(log.size()) / (1024.0 * 1024.0) / seconds, double(lines) / seconds};
}

} // namespace

int main(int argc, char **argv)
{
    const size_t mib = argc > 1 ? size_t(std::max(1, std::atoi(argv[1]))) : 20;
    std::printf("%zu MiB of device log lines through parser and screen, 4 KiB chunks\n", mib);
    std::printf("%-10s %-8s %10s %18s\n", "screen", "text", "MiB/s", "history lines/s");
    for (const bool colour : {false, true}) {
        const std::string log = deviceLog(mib << 20, colour);
        for (const auto &size : {std::pair<int, int>(80, 24), std::pair<int, int>(200, 50)}) {
            Figures best = {0, 0};
            for (int i = 0; i < 3; ++i) {
                const Figures f = run(log, size.first, size.second);
                if (f.mibPerSecond > best.mibPerSecond)
                    best = f;
            }
            std::printf("%3dx%-6d %-8s %10.1f %18.0f\n", size.first, size.second, colour ? "colour" : "plain",
                        best.mibPerSecond, best.linesPerSecond);
        }
    }
    return 0;
}
