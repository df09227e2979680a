// terminal/terminalscreen.cpp — the grid: printing, cursor moves, scrolling and the history it makes,
// erasing, inserting and deleting, the two screens, resizing and what the owner takes.
#include "terminal/terminalscreen.h"

#include <algorithm>

namespace
{

// Keeps at least one column and one row, so that _cols - 1 and _rows - 1 are valid indexes
// everywhere else.
int clampSize(int n)
{
    return std::clamp(n, 1, TerminalScreen::MaxSize);
}

// Appends one code point in one to four bytes: U+2500 takes the three-byte branch and becomes E2
// 94 80.
void appendUtf8(std::string &out, char32_t ch)
{
    if (ch < 0x80) {
        out += char(ch);
    } else if (ch < 0x800) {
        out += char(0xC0 | ch >> 6);
        out += char(0x80 | (ch & 0x3F));
    } else if (ch < 0x10000) {
        out += char(0xE0 | ch >> 12);
        out += char(0x80 | (ch >> 6 & 0x3F));
        out += char(0x80 | (ch & 0x3F));
    } else {
        out += char(0xF0 | ch >> 18);
        out += char(0x80 | (ch >> 12 & 0x3F));
        out += char(0x80 | (ch >> 6 & 0x3F));
        out += char(0x80 | (ch & 0x3F));
    }
}

// Trimming looks at the character alone, so trailing spaces go whatever their colours, whether
// printed or erased.
void appendCells(std::string &out, const std::vector<TermCell> &cells, bool trim)
{
    size_t end = cells.size();
    while (trim && end > 0 && cells[end - 1].ch == U' ')
        --end;
    size_t i = 0;
    const size_t base = out.size();
    out.resize(base + end); // the ASCII at the start, written in place
    for (; i < end && cells[i].ch < 0x80; ++i)
        out[base + i] = char(cells[i].ch);
    // Cuts the string back to the ASCII prefix actually written; the rest is encoded from cell i
    // on, since its length in bytes is not known in advance.
    out.resize(base + i);
    for (; i < end; ++i)
        appendUtf8(out, cells[i].ch);
}

} // namespace

TerminalScreen::TerminalScreen(int cols, int rows) : _cols(clampSize(cols)), _rows(clampSize(rows))
{
    // Both grids are still empty here, so there is nothing to keep and rebuild only adds blank
    // rows. It reads _cols, which must already be set.
    rebuild(_mainGrid, 0, _rows);
    rebuild(_altGrid, 0, _rows);
    _bottom = _rows - 1;
    resetTabs(0);
}

void TerminalScreen::feed(const char *data, size_t length)
{
    _parser.feed(data, length);
}

TermCell TerminalScreen::blank() const
{
    TermCell cell;
    cell.bg = _pen.bg; // erased cells take the current background, as xterm's do
    return cell;
}

TerminalScreen::Row TerminalScreen::blankRow() const
{
    Row row;
    row.cells.assign(size_t(_cols), blank());
    return row;
}

// The row must already be _cols wide. It is not marked dirty here; callers do that, as a scroll
// has to mark more rows than it clears.
void TerminalScreen::clearRow(Row &row)
{
    // A copy of a blank row is one memory copy; filling cell by cell costs more than the scroll.
    if (_blanks.size() != size_t(_cols) || _blanks.front().bg != _pen.bg)
        _blanks.assign(size_t(_cols), blank());
    std::copy(_blanks.begin(), _blanks.end(), row.cells.begin());
    row.continues = false;
}

void TerminalScreen::clearGrid(Grid &grid)
{
    for (Row &row : grid.rows) {
        clearRow(row);
        row.dirty = true;
    }
}

// Drops the first rows on display, keeps as many of the next as fit and fills up with blank rows
// at the bottom. Rows are moved out in display order, so the order starts again as 0, 1, 2 and so
// on. Cells beyond a narrower width are lost, not rewrapped.
void TerminalScreen::rebuild(Grid &grid, int drop, int rows)
{
    std::vector<Row> kept;
    kept.reserve(size_t(rows));
    for (int r = drop; r < int(grid.order.size()) && int(kept.size()) < rows; ++r)
        kept.push_back(std::move(grid[size_t(r)]));
    kept.resize(size_t(rows), blankRow());
    for (Row &row : kept) {
        row.cells.resize(size_t(_cols), blank());
        row.dirty = true;
    }
    grid.rows = std::move(kept);
    grid.order.resize(size_t(rows));
    for (int r = 0; r < rows; ++r)
        grid.order[size_t(r)] = r;
}

std::string TerminalScreen::rowText(int row) const
{
    std::string text;
    appendCells(text, active()[size_t(row)].cells, true);
    return text;
}

// The fast path for plain ASCII, a row's worth at a time; length must not be 0. With 80 columns
// and the cursor at column 78, five characters put two on this row, leave a wrap pending at column
// 79, and put three on the next row.
void TerminalScreen::printRun(const char *ascii, size_t length)
{
    // Insert mode shifts cells for each character and the graphics set may replace it, so both go
    // through put one by one.
    if (_insert || (_shift ? _g1Graphics : _g0Graphics)) {
        for (size_t i = 0; i < length; ++i)
            put(translate(char32_t(ascii[i])));
        return;
    }
    _last = char32_t(ascii[length - 1]);
    while (length > 0) {
        if (_pendingWrap)
            wrap();
        // Fetched anew on each pass, because wrap may have moved the cursor or scrolled the grid.
        Row &row = rowAt(_row);
        row.dirty = true;
        const size_t room = size_t(_cols - _col);
        const size_t n = std::min(length, room);
        TermCell *cell = row.cells.data() + _col;
        for (size_t i = 0; i < n; ++i) {
            cell[i].ch = char32_t(static_cast<unsigned char>(ascii[i]));
            cell[i].fg = _pen.fg;
            cell[i].bg = _pen.bg;
            cell[i].attrs = _pen.attrs;
        }
        ascii += n;
        length -= n;
        _col += int(n);
        if (_col == _cols) {
            _col = _cols - 1;
            if (_autowrap) {
                _pendingWrap = true;
            } else if (length > 0) {
                // Without autowrap the rest lands on the last column, each over the one before.
                row.cells.back().ch = char32_t(static_cast<unsigned char>(ascii[length - 1]));
                length = 0;
            }
        }
    }
}

void TerminalScreen::print(char32_t ch)
{
    put(translate(ch));
}

char32_t TerminalScreen::translate(char32_t ch) const
{
    // DEC special graphics, the line-drawing set, for 0x5F-0x7E.
    static const char16_t graphics[32] = {0x00A0, 0x25C6, 0x2592, 0x2409, 0x240C, 0x240D, 0x240A, 0x00B0,
                                          0x00B1, 0x2424, 0x240B, 0x2518, 0x2510, 0x250C, 0x2514, 0x253C,
                                          0x23BA, 0x23BB, 0x2500, 0x23BC, 0x23BD, 0x251C, 0x2524, 0x2534,
                                          0x252C, 0x2502, 0x2264, 0x2265, 0x03C0, 0x2260, 0x00A3, 0x00B7};
    // For example 'q', 0x71, is entry 18, the horizontal line U+2500.
    if ((_shift ? _g1Graphics : _g0Graphics) && ch >= 0x5F && ch <= 0x7E)
        return graphics[ch - 0x5F];
    return ch;
}

// A character in the last column leaves the cursor there with a wrap pending; the wrap happens
// only when another character comes. A line that exactly fills the row, followed by CR LF,
// therefore leaves no empty row.
void TerminalScreen::put(char32_t ch)
{
    if (_pendingWrap)
        wrap();
    Row &row = rowAt(_row);
    row.dirty = true;
    // Moves the cells from the cursor on one to the right; the last one falls off the row.
    if (_insert)
        std::copy_backward(row.cells.begin() + _col, row.cells.end() - 1, row.cells.end());
    TermCell &cell = row.cells[size_t(_col)];
    cell.ch = ch;
    cell.fg = _pen.fg;
    cell.bg = _pen.bg;
    cell.attrs = _pen.attrs;
    _last = ch;
    if (_col < _cols - 1)
        ++_col;
    else if (_autowrap)
        _pendingWrap = true;
}

void TerminalScreen::wrap()
{
    _pendingWrap = false;
    _col = 0;
    lineFeed();
    // Set after the line feed, as a scroll clears the row that comes in at the bottom, and this
    // flag with it.
    rowAt(_row).continues = true;
}

// Scrolls only on the region's last row. Below the region the cursor moves down and stops at the
// last row of the screen.
void TerminalScreen::lineFeed()
{
    _pendingWrap = false;
    if (_row == _bottom)
        scrollUp(_top, 1, true);
    else if (_row < _rows - 1)
        ++_row;
}

void TerminalScreen::reverseIndex()
{
    _pendingWrap = false;
    if (_row == _top)
        scrollDown(_top, 1);
    else if (_row > 0)
        --_row;
}

void TerminalScreen::carriageReturn()
{
    _pendingWrap = false;
    _col = 0;
}

void TerminalScreen::backspace()
{
    _pendingWrap = false;
    if (_col > 0)
        --_col;
}

// Goes to the next stop, or to the last column when there is none. With stops every 8 columns, a
// count of 2 from column 3 ends at column 16.
void TerminalScreen::tab(int count)
{
    _pendingWrap = false;
    while (count-- > 0 && _col < _cols - 1) {
        ++_col;
        while (_col < _cols - 1 && !_tabs[size_t(_col)])
            ++_col;
    }
}

void TerminalScreen::backTab(int count)
{
    _pendingWrap = false;
    while (count-- > 0 && _col > 0) {
        --_col;
        while (_col > 0 && !_tabs[size_t(_col)])
            --_col;
    }
}

// Rows and columns count from 0 and are absolute, whatever the origin mode. Like every cursor move
// it drops a pending wrap.
void TerminalScreen::moveTo(int row, int col)
{
    _pendingWrap = false;
    _row = std::clamp(row, 0, _rows - 1);
    _col = std::clamp(col, 0, _cols - 1);
}

void TerminalScreen::moveToOrigin(int row, int col)
{
    // In origin mode rows count from the region's top and cannot leave it: with a region of rows 5
    // to 10, row 2 is screen row 7 and row 20 is row 10.
    if (_origin)
        moveTo(std::clamp(row + _top, _top, _bottom), col);
    else
        moveTo(row, col);
}

// A cursor inside the region stops at its edges; one outside it is held only by the screen. With a
// region of 5 to 10, row 7 plus 20 gives 10, while row 12 minus 20 gives 0.
void TerminalScreen::moveRows(int delta)
{
    int low = 0;
    int high = _rows - 1;
    if (_row >= _top && _row <= _bottom) {
        low = _top;
        high = _bottom;
    }
    const int col = _col;
    moveTo(std::clamp(_row + delta, std::min(low, _row), std::max(high, _row)), col);
}

// Scrolls the rows from top to _bottom; top is the cursor's row, not _top, when lines are deleted.
void TerminalScreen::scrollUp(int top, int count, bool history)
{
    count = std::min(count, _bottom - top + 1);
    if (count <= 0)
        return;
    Grid &grid = active();
    // Must come before the rotation, while the leaving rows still hold their text. Only rows
    // leaving the very top of the main screen become history.
    if (history && !_alt && top == 0)
        leaveTop(top, count);
    // Only the order is rotated, no cells are copied. The rows that left the top turn up at the
    // bottom, where they are cleared and used again.
    std::rotate(grid.order.begin() + top, grid.order.begin() + top + count, grid.order.begin() + _bottom + 1);
    for (int r = _bottom - count + 1; r <= _bottom; ++r)
        clearRow(grid[size_t(r)]);
    for (int r = top; r <= _bottom; ++r)
        grid[size_t(r)].dirty = true;
}

// The reverse of scrollUp: with top 2, _bottom 5 and a count of 1, rows 2 3 4 5 become 5 2 3 4,
// and the old row 5 is cleared at the top. What falls off the bottom is not kept.
void TerminalScreen::scrollDown(int top, int count)
{
    count = std::min(count, _bottom - top + 1);
    if (count <= 0)
        return;
    Grid &grid = active();
    std::rotate(grid.order.begin() + top, grid.order.begin() + _bottom + 1 - count,
                grid.order.begin() + _bottom + 1);
    for (int r = top; r < top + count; ++r)
        clearRow(grid[size_t(r)]);
    for (int r = top; r <= _bottom; ++r)
        grid[size_t(r)].dirty = true;
}

// Rows [top, top + count) of the main screen leave it: each ends a history line unless the row below
// continues it.
void TerminalScreen::leaveTop(int top, int count)
{
    for (int r = top; r < top + count; ++r) {
        const Row &row = _mainGrid[size_t(r)];
        // The open line's next row was erased or replaced, so the line ends with what has already
        // left.
        if (_tailOpen && !row.continues) {
            _history.push_back(std::move(_historyTail));
            _historyTail.clear();
        }
        const bool joined = r + 1 < _rows && _mainGrid[size_t(r + 1)].continues;
        // A row that is continued keeps its trailing spaces, as they lie inside the line. At 80
        // columns a line of 100 characters leaves as 80 and then 20, and becomes one history line.
        appendCells(_historyTail, row.cells, !joined);
        _tailOpen = joined;
        if (!joined) {
            _history.push_back(std::move(_historyTail));
            _historyTail.clear();
        }
    }
}

// Clears the columns from from up to, but not including, to. Only a row erased over its full width
// stops continuing the one above.
void TerminalScreen::erase(int row, int from, int to)
{
    Row &r = rowAt(row);
    std::fill(r.cells.begin() + from, r.cells.begin() + to, blank());
    if (from == 0 && to == _cols)
        r.continues = false;
    r.dirty = true;
}

// 0 erases from the cursor to the end, 1 from the start through the cursor's own cell, 2
// everything; other values erase nothing. The cursor stays, and erased rows do not go to the
// history.
void TerminalScreen::eraseDisplay(int how)
{
    _pendingWrap = false;
    if (how == 0) {
        erase(_row, _col, _cols);
        for (int r = _row + 1; r < _rows; ++r)
            erase(r, 0, _cols);
    } else if (how == 1) {
        for (int r = 0; r < _row; ++r)
            erase(r, 0, _cols);
        erase(_row, 0, _col + 1);
    } else if (how == 2) {
        for (int r = 0; r < _rows; ++r)
            erase(r, 0, _cols);
    }
}

void TerminalScreen::eraseLine(int how)
{
    _pendingWrap = false;
    if (how == 0)
        erase(_row, _col, _cols);
    else if (how == 1)
        erase(_row, 0, _col + 1);
    else if (how == 2)
        erase(_row, 0, _cols);
}

void TerminalScreen::insertCells(int count)
{
    _pendingWrap = false;
    Row &row = rowAt(_row);
    count = std::min(count, _cols - _col);
    // Copied from the end backwards because the ranges overlap. With 10 columns, the cursor at 4
    // and a count of 3, cells 4 to 6 move to 7 to 9 and the old 7 to 9 are lost.
    std::copy_backward(row.cells.begin() + _col, row.cells.end() - count, row.cells.end());
    std::fill(row.cells.begin() + _col, row.cells.begin() + _col + count, blank());
    row.dirty = true;
}

void TerminalScreen::deleteCells(int count)
{
    _pendingWrap = false;
    Row &row = rowAt(_row);
    count = std::min(count, _cols - _col);
    std::copy(row.cells.begin() + _col + count, row.cells.end(), row.cells.begin() + _col);
    std::fill(row.cells.end() - count, row.cells.end(), blank());
    row.dirty = true;
}

void TerminalScreen::insertLines(int count)
{
    // Outside the region the request is ignored, and the cursor keeps its column too.
    if (_row < _top || _row > _bottom)
        return;
    scrollDown(_row, count);
    carriageReturn();
}

void TerminalScreen::deleteLines(int count)
{
    if (_row < _top || _row > _bottom)
        return;
    scrollUp(_row, count, false); // deleted lines are gone, not history
    carriageReturn();
}

// Both rows are inclusive and must lie in the grid, since only their order is tested here. A
// region has at least two rows; anything less leaves the old one in force. The cursor goes home,
// which in origin mode is the region's top.
void TerminalScreen::setRegion(int top, int bottom)
{
    if (top >= bottom)
        return;
    _top = top;
    _bottom = bottom;
    moveToOrigin(0, 0);
}

void TerminalScreen::saveCursor()
{
    SavedCursor &s = saved();
    s.row = _row;
    s.col = _col;
    s.pendingWrap = _pendingWrap;
    s.origin = _origin;
    s.pen = _pen;
    s.g0Graphics = _g0Graphics;
    s.g1Graphics = _g1Graphics;
    s.shift = _shift;
}

void TerminalScreen::restoreCursor()
{
    const SavedCursor &s = saved();
    // The saved row is absolute, so origin mode plays no part in the move.
    moveTo(s.row, s.col);
    // Set after moveTo, which clears it, and only if the column did not have to be clamped.
    _pendingWrap = s.pendingWrap && _col == s.col;
    _origin = s.origin;
    _pen = s.pen;
    _g0Graphics = s.g0Graphics;
    _g1Graphics = s.g1Graphics;
    _shift = s.shift;
}

void TerminalScreen::switchScreen(bool alt, bool clearAlt)
{
    if (alt == _alt)
        return;
    _alt = alt;
    if (clearAlt)
        clearGrid(_altGrid);
    // Comes after _alt has changed, so that the rows marked are those of the screen now shown.
    markAll();
}

void TerminalScreen::markAll()
{
    for (Row &row : active().rows)
        row.dirty = true;
}

// Sets the default stops from column from on and leaves those before it alone. Growing from 80 to
// 100 columns adds stops at 80, 88 and 96.
void TerminalScreen::resetTabs(int from)
{
    _tabs.resize(size_t(_cols));
    for (int c = from; c < _cols; ++c)
        _tabs[size_t(c)] = c % 8 == 0;
}

void TerminalScreen::fillWithE()
{
    TermCell e;
    e.ch = U'E';
    for (Row &row : active().rows) {
        std::fill(row.cells.begin(), row.cells.end(), e);
        row.continues = false;
        row.dirty = true;
    }
    _top = 0;
    _bottom = _rows - 1;
    moveTo(0, 0);
}

void TerminalScreen::resize(int cols, int rows)
{
    cols = clampSize(cols);
    rows = clampSize(rows);
    if (cols == _cols && rows == _rows)
        return;
    // Rows leave from the top as far as the cursor needs (the main screen's cursor is the saved one
    // while the alternate screen is on); they become history if they are the main screen's.
    const int mainCursor = _alt ? _mainSaved.row : _row;
    // With the cursor on row 20 and 10 new rows, 11 rows leave and the cursor ends on row 9. With
    // the cursor on row 2 none leave, and surplus rows are cut from the bottom without becoming
    // history.
    const int mainDrop = std::max(0, mainCursor + 1 - rows);
    const int altDrop = _alt ? std::max(0, _row + 1 - rows) : 0;
    // Must run before _rows changes and the grid is rebuilt: it reads the old rows, including the
    // one below the last to leave.
    leaveTop(0, mainDrop);
    const int oldCols = _cols;
    _cols = cols;
    _rows = rows;
    rebuild(_mainGrid, mainDrop, rows);
    rebuild(_altGrid, altDrop, rows);
    _row -= _alt ? altDrop : mainDrop;
    _mainSaved.row -= mainDrop;
    _altSaved.row -= altDrop;
    for (SavedCursor *s : {&_mainSaved, &_altSaved}) {
        s->row = std::clamp(s->row, 0, rows - 1);
        s->col = std::clamp(s->col, 0, cols - 1);
    }
    moveTo(_row, _col);
    _top = 0;
    _bottom = rows - 1;
    resetTabs(oldCols);
}

void TerminalScreen::reset()
{
    _parser.reset();
    // The rest of this line is about to be cleared from the screen, so the part that has left is
    // closed as a line of its own. Lines already in the history stay there until taken.
    if (_tailOpen) {
        _history.push_back(std::move(_historyTail));
        _historyTail.clear();
        _tailOpen = false;
    }
    softReset();
    _alt = false;
    _mainSaved = SavedCursor();
    _altSaved = SavedCursor();
    clearGrid(_mainGrid);
    clearGrid(_altGrid);
    _newline = false;
    _bracketedPaste = false;
    _title.clear();
    _last = 0;
    resetTabs(0);
    moveTo(0, 0);
}

std::string TerminalScreen::takeReplies()
{
    std::string replies;
    replies.swap(_replies);
    return replies;
}

bool TerminalScreen::takeBell()
{
    // Several bells between two calls count as one.
    const bool bell = _bell;
    _bell = false;
    return bell;
}

// Hands over the finished lines once. A wrapped line that is still partly on the screen waits
// until its last row leaves.
std::vector<std::string> TerminalScreen::takeHistory()
{
    // A wrapped line whose last row is gone without leaving (erased, overwritten) is complete.
    if (_tailOpen && !_mainGrid[0].continues) {
        _history.push_back(std::move(_historyTail));
        _historyTail.clear();
        _tailOpen = false;
    }
    std::vector<std::string> lines;
    lines.swap(_history);
    return lines;
}

// The rows to repaint, from the top down. Their flags are cleared, so a change is reported once.
std::vector<int> TerminalScreen::takeDirtyRows()
{
    // A cursor that moved or changed visibility needs both its old row and its new one painted.
    if (_row != _shownRow || _col != _shownCol || _cursorVisible != _shownVisible) {
        // After a resize to fewer rows the old cursor row may no longer exist.
        if (_shownRow < _rows)
            rowAt(_shownRow).dirty = true;
        rowAt(_row).dirty = true;
        _shownRow = _row;
        _shownCol = _col;
        _shownVisible = _cursorVisible;
    }
    std::vector<int> dirty;
    Grid &grid = active();
    for (int r = 0; r < _rows; ++r) {
        if (grid[size_t(r)].dirty) {
            dirty.push_back(r);
            grid[size_t(r)].dirty = false;
        }
    }
    return dirty;
}
