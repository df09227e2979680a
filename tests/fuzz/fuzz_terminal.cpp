// Any received bytes in any chunks, with resizes between them: the cursor stays on the screen, no cell
// holds a control character, the rows to repaint lie on the screen in order, every history line is
// plain UTF-8 text, and the same bytes fed whole leave the same screen when no resize came between.
#include "terminal/terminalscreen.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace
{

bool shown(char32_t ch)
{
    return ch >= 0x20 && (ch < 0x7F || ch >= 0xA0) && ch <= 0x10FFFF && (ch < 0xD800 || ch > 0xDFFF);
}

void check(TerminalScreen &screen)
{
    if (screen.cursorRow() < 0 || screen.cursorRow() >= screen.rows() || screen.cursorCol() < 0 ||
        screen.cursorCol() >= screen.cols())
        abort();
    for (int r = 0; r < screen.rows(); ++r)
        for (int c = 0; c < screen.cols(); ++c)
            if (!shown(screen.cell(r, c).ch))
                abort();
    int last = -1;
    for (int row : screen.takeDirtyRows()) {
        if (row <= last || row >= screen.rows())
            abort();
        last = row;
    }
    for (const std::string &line : screen.takeHistory())
        for (unsigned char b : line)
            if (b < 0x20 || b == 0x7F || b == 0xC0 || b == 0xC1 || b >= 0xF5)
                abort();
}

std::string everything(TerminalScreen &screen)
{
    std::string s = screen.title() + '|' + screen.takeReplies() + '|';
    for (int r = 0; r < screen.rows(); ++r)
        for (int c = 0; c < screen.cols(); ++c) {
            const TermCell &cell = screen.cell(r, c);
            s += std::to_string(cell.ch) + ',' + std::to_string(cell.fg) + ',' + std::to_string(cell.bg) +
                 ',' + std::to_string(cell.attrs) + ';';
        }
    s += std::to_string(screen.cursorRow()) + ',' + std::to_string(screen.cursorCol());
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3)
        return 0;
    // The first bytes choose the size and the seed of the chunk lengths and resizes.
    const int cols = 1 + data[0] % 100;
    const int rows = 1 + data[1] % 40;
    uint32_t seed = data[2] * 2654435761u + 1;
    const char *bytes = reinterpret_cast<const char *>(data + 3);
    const size_t length = size - 3;

    TerminalScreen chunked(cols, rows);
    bool resized = false;
    for (size_t at = 0; at < length;) {
        seed = seed * 1103515245u + 12345u;
        const size_t n = std::min(length - at, size_t(1 + (seed >> 16) % 97));
        chunked.feed(bytes + at, n);
        at += n;
        check(chunked);
        if ((seed >> 8) % 16 == 0) {
            chunked.resize(1 + int(seed >> 20) % 120, 1 + int(seed >> 12) % 50);
            resized = true;
            check(chunked);
        }
    }
    if (!resized) {
        TerminalScreen whole(cols, rows);
        whole.feed(bytes, length);
        if (everything(whole) != everything(chunked))
            abort();
    }
    return 0;
}
