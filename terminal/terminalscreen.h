// terminal/terminalscreen.h — the screen of a VT100/xterm-compatible terminal: the grid of cells the
// received bytes draw on, the cursor and the modes, the answers owed to the device, and the lines that
// leave the screen for the log. Plain C++17: the view reads it, the controller feeds it.
//
// Every character takes one cell, wide (East Asian) and combining ones too: a line with such
// characters is as long in cells as in code points.
#pragma once

#include "terminal/vtparser.h"

#include <cstdint>
#include <string>
#include <vector>

// A cell's colour in 32 bits: the default colour, one of the 256 indexed colours (0-7 the normal ones,
// 8-15 the bright ones, 16-231 the 6x6x6 cube, 232-255 the greys) or a 24-bit RGB.
namespace TermColor
{
constexpr uint32_t Default = 0;
constexpr uint32_t IndexedTag = 0x01000000;
constexpr uint32_t RgbTag = 0x02000000;
constexpr uint32_t indexed(int n)
{
    return IndexedTag | uint32_t(n & 0xFF);
}
constexpr uint32_t rgb(int r, int g, int b)
{
    return RgbTag | uint32_t(r & 0xFF) << 16 | uint32_t(g & 0xFF) << 8 | uint32_t(b & 0xFF);
}
constexpr bool isIndexed(uint32_t c)
{
    return (c & 0xFF000000) == IndexedTag;
}
constexpr bool isRgb(uint32_t c)
{
    return (c & 0xFF000000) == RgbTag;
}
constexpr int index(uint32_t c) // of an indexed colour
{
    return int(c & 0xFF);
}
constexpr uint32_t rgbValue(uint32_t c) // of an RGB colour: 0xRRGGBB
{
    return c & 0xFFFFFF;
}
} // namespace TermColor

// A cell's attributes, as bits.
enum TermAttr : uint16_t {
    AttrBold = 1,
    AttrDim = 2,
    AttrItalic = 4,
    AttrUnderline = 8,
    AttrBlink = 16,
    AttrInverse = 32,
    AttrHidden = 64,
    AttrStrike = 128,
};

struct TermCell {
    char32_t ch = U' ';
    uint32_t fg = TermColor::Default;
    uint32_t bg = TermColor::Default;
    uint16_t attrs = 0;
};

class TerminalScreen : private VtHandler
{
public:
    static constexpr int MaxSize = 1000; // columns or rows; a larger size reads as this

    explicit TerminalScreen(int cols = 80, int rows = 24);
    TerminalScreen(const TerminalScreen &) = delete;
    TerminalScreen &operator=(const TerminalScreen &) = delete;

    // Received bytes, in any pieces.
    void feed(const char *data, size_t length);
    // A new size in cells (at least 1 each). What fits stays; rows drop from the top only as far as
    // the cursor's row needs to stay on the screen, and those of the main screen go to history. No
    // reflow. The scroll region becomes the whole screen.
    void resize(int cols, int rows);
    // The terminal as it was started (the device's ESC c does the same); history already made stays.
    void reset();

    int cols() const { return _cols; }
    int rows() const { return _rows; }
    // The cells of a row, cols() of them, of the screen shown (the alternate one while it is on).
    const TermCell *line(int row) const { return active()[size_t(row)].cells.data(); }
    const TermCell &cell(int row, int col) const { return line(row)[col]; }
    // A row's characters as UTF-8, trailing spaces removed.
    std::string rowText(int row) const;
    int cursorRow() const { return _row; }
    // The cursor's column; after a character in the last column it stays there until the next one
    // wraps (autowrap's pending state).
    int cursorCol() const { return _col; }
    bool cursorVisible() const { return _cursorVisible; }
    bool altScreen() const { return _alt; }
    bool applicationCursorKeys() const { return _appCursorKeys; }
    bool bracketedPaste() const { return _bracketedPaste; }
    // The window title the device set last (OSC 0 or 2), UTF-8.
    const std::string &title() const { return _title; }

    // What the owner takes after feeding:
    // the answers to the device's questions (status, cursor position, attributes), bytes to write back;
    std::string takeReplies();
    // whether BEL came;
    bool takeBell();
    // the lines that scrolled off the top of the main screen while the scroll region's top was the
    // screen's first row, oldest first, as UTF-8 without trailing spaces. A line the device wrote past
    // the right edge (autowrap) comes as one line, once its last row has left; the alternate screen
    // makes no history;
    std::vector<std::string> takeHistory();
    // the rows to repaint, ascending: those whose cells changed, and the rows the cursor left and
    // entered (or where it appeared or vanished).
    std::vector<int> takeDirtyRows();

private:
    struct Pen {
        uint32_t fg = TermColor::Default;
        uint32_t bg = TermColor::Default;
        uint16_t attrs = 0;
    };
    struct Row {
        std::vector<TermCell> cells;
        bool continues = false; // the row above wrapped into this one
        bool dirty = true;
    };
    // What DECSC / CSI s keep, one for each screen.
    struct SavedCursor {
        int row = 0;
        int col = 0;
        bool pendingWrap = false;
        bool origin = false;
        Pen pen;
        bool g0Graphics = false;
        bool g1Graphics = false;
        int shift = 0;
    };
    // The rows of a screen. A scroll reorders the indices, not the rows.
    struct Grid {
        std::vector<Row> rows;  // in any order
        std::vector<int> order; // order[r]: where screen row r is in rows
        Row &operator[](size_t r) { return rows[size_t(order[r])]; }
        const Row &operator[](size_t r) const { return rows[size_t(order[r])]; }
    };

    // VtHandler
    void printRun(const char *ascii, size_t length) override;
    void print(char32_t ch) override;
    void execute(unsigned char control) override;
    void escDispatch(const VtSequence &seq) override;
    void csiDispatch(const VtSequence &seq) override;
    void oscDispatch(const char *data, size_t length) override;

    // terminalsequences.cpp: what the sequences mean.
    void csiPlain(const VtSequence &seq);
    void csiPrivate(const VtSequence &seq);
    void selectGraphics(const VtParams &p);
    int extendedColour(const VtParams &p, int i, uint32_t *colour);
    void setMode(int mode, bool on);
    void setPrivateMode(int mode, bool on);
    void reply(const std::string &bytes) { _replies += bytes; }
    void softReset();

    // terminalscreen.cpp: the grid.
    Grid &active() { return _alt ? _altGrid : _mainGrid; }
    const Grid &active() const { return _alt ? _altGrid : _mainGrid; }
    Row &rowAt(int row) { return active()[size_t(row)]; }
    TermCell blank() const;
    Row blankRow() const;
    void clearRow(Row &row); // blank, in place
    void clearGrid(Grid &grid);
    // The grid with its rows [drop, drop + rows) of before, in order, each cols() wide.
    void rebuild(Grid &grid, int drop, int rows);
    void put(char32_t ch);
    void wrap();
    void lineFeed();
    void reverseIndex();
    void carriageReturn();
    void backspace();
    void tab(int count);
    void backTab(int count);
    void moveTo(int row, int col);                   // clamped to the screen
    void moveToOrigin(int row, int col);             // relative to the scroll region in origin mode
    void moveRows(int delta);                        // stops at the margins when inside the region
    void scrollUp(int top, int count, bool history); // history: rows leaving the screen's top make it
    void scrollDown(int top, int count);
    void leaveTop(int top, int count);
    void erase(int row, int from, int to); // cells [from, to) of a row
    void eraseDisplay(int how);
    void eraseLine(int how);
    void insertCells(int count);
    void deleteCells(int count);
    void insertLines(int count);
    void deleteLines(int count);
    void setRegion(int top, int bottom);
    void saveCursor();
    void restoreCursor();
    void switchScreen(bool alt, bool clearAlt);
    void markAll();
    void resetTabs(int from);
    void fillWithE();
    char32_t translate(char32_t ch) const;
    SavedCursor &saved() { return _alt ? _altSaved : _mainSaved; }

    int _cols;
    int _rows;
    Grid _mainGrid;
    Grid _altGrid;
    bool _alt = false;
    int _row = 0;
    int _col = 0;
    bool _pendingWrap = false;
    Pen _pen;
    int _top = 0;
    int _bottom = 0;
    std::vector<bool> _tabs;
    SavedCursor _mainSaved;
    SavedCursor _altSaved;
    char32_t _last = 0;            // the last character printed, for REP
    std::vector<TermCell> _blanks; // a blank row in the current background

    bool _autowrap = true;
    bool _origin = false;
    bool _insert = false;
    bool _newline = false; // LNM: LF, VT and FF also return the carriage
    bool _cursorVisible = true;
    bool _appCursorKeys = false;
    bool _bracketedPaste = false;
    bool _g0Graphics = false; // G0 / G1 hold DEC special graphics (line drawing) instead of ASCII
    bool _g1Graphics = false;
    int _shift = 0; // 0: G0 in use (SI), 1: G1 (SO)

    std::string _title;
    std::string _replies;
    bool _bell = false;
    std::vector<std::string> _history;
    std::string _historyTail; // a wrapped line whose last row is still on the screen
    bool _tailOpen = false;
    int _shownRow = 0;
    int _shownCol = 0;
    bool _shownVisible = true;

    VtParser _parser{*this};
};
