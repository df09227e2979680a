// terminal/terminalsequences.cpp — what the controls and sequences mean to the screen, as xterm reads
// them; anything not listed is consumed and does nothing.
#include "terminal/terminalscreen.h"

#include <algorithm>
#include <iterator>

namespace
{

// The graphic renditions that only set or clear attributes.
struct AttrCode {
    int code;
    // Applied as (attrs | set) & ~clear, so a row either adds bits or takes them away. Code 22
    // clears bold and dim together because no code ends just one of the two.
    uint16_t set;
    uint16_t clear;
};
// Code 0 is left out because it resets the colours too, and 4 because its sub-parameter can turn
// the underline off; selectGraphics() handles both before it searches here.
constexpr AttrCode ATTR_CODES[] = {
    {1, AttrBold, 0},
    {2, AttrDim, 0},
    {3, AttrItalic, 0},
    {5, AttrBlink, 0},
    {6, AttrBlink, 0},
    {7, AttrInverse, 0},
    {8, AttrHidden, 0},
    {9, AttrStrike, 0},
    {21, AttrUnderline, 0}, // double underline, drawn as one
    {22, 0, AttrBold | AttrDim},
    {23, 0, AttrItalic},
    {24, 0, AttrUnderline},
    {25, 0, AttrBlink},
    {27, 0, AttrInverse},
    {28, 0, AttrHidden},
    {29, 0, AttrStrike},
};

} // namespace

// Can run while an escape or control sequence is still being read: the parser passes such a
// control on at once and then goes on with the sequence.
void TerminalScreen::execute(unsigned char control)
{
    switch (control) {
    case 0x07:
        _bell = true;
        break;
    case 0x08:
        backspace();
        break;
    case 0x09:
        tab(1);
        break;
    case 0x0A:
    case 0x0B:
    case 0x0C:
        lineFeed();
        if (_newline)
            carriageReturn();
        break;
    case 0x0D:
        carriageReturn();
        break;
    // SO and SI only choose between G0 and G1; what each set holds is decided by ESC ( and ESC )
    // in escDispatch().
    case 0x0E:
        _shift = 1;
        break;
    case 0x0F:
        _shift = 0;
        break;
    default:
        break;
    }
}

void TerminalScreen::escDispatch(const VtSequence &seq)
{
    const char i = seq.intermediate();
    // Only the final '0' selects line drawing. Any other set, such as 'B', puts ASCII back, so an
    // unknown designation cannot leave the text in graphics.
    if (i == '(' || i == ')') {
        (i == '(' ? _g0Graphics : _g1Graphics) = seq.final == '0';
        return;
    }
    if (i == '#' && seq.final == '8') {
        fillWithE();
        return;
    }
    // A final byte has its bare meaning only without an intermediate: ESC # 7 must not save the
    // cursor as ESC 7 does.
    if (i != 0)
        return;
    switch (seq.final) {
    case '7':
        saveCursor();
        break;
    case '8':
        restoreCursor();
        break;
    case 'D':
        lineFeed();
        break;
    case 'E':
        lineFeed();
        carriageReturn();
        break;
    case 'H':
        // Relies on _col being a valid column and on _tabs having an entry for it, as the index is
        // not checked.
        _tabs[size_t(_col)] = true;
        break;
    case 'M':
        reverseIndex();
        break;
    case 'c':
        reset();
        break;
    default:
        break;
    }
}

// Sorts by marker and intermediates before looking at the final byte, since the same letter means
// different things with them. A sequence with both, or with an intermediate other than that of CSI
// ! p, has no effect.
void TerminalScreen::csiDispatch(const VtSequence &seq)
{
    if (seq.marker == 0 && seq.intermediateCount == 0)
        csiPlain(seq);
    else if (seq.intermediateCount == 0)
        csiPrivate(seq);
    else if (seq.marker == 0 && seq.intermediate() == '!' && seq.final == 'p')
        softReset();
}

void TerminalScreen::csiPlain(const VtSequence &seq)
{
    const VtParams &p = seq.params;
    // Missing and 0 both count as 1, so CSI A, CSI 0 A and CSI 1 A all move one row. The finals
    // for which 0 is a choice of its own (J, K, c, g, n) read p.value() instead.
    const int n = p.count1(0);
    switch (seq.final) {
    case '@':
        insertCells(n);
        break;
    case 'A':
        moveRows(-n);
        break;
    case 'B':
    case 'e':
        moveRows(n);
        break;
    case 'C':
    case 'a':
        moveTo(_row, _col + n);
        break;
    case 'D':
        moveTo(_row, _col - n);
        break;
    case 'E':
        moveRows(n);
        carriageReturn();
        break;
    case 'F':
        moveRows(-n);
        carriageReturn();
        break;
    case 'G':
    case '`':
        // Positions come counted from 1 and the screen counts from 0, hence the - 1 here and in
        // the cases below; CSI H without parameters gives 0, 0.
        moveTo(_row, n - 1);
        break;
    case 'H':
    case 'f':
        moveToOrigin(n - 1, p.count1(1) - 1);
        break;
    case 'I':
        tab(n);
        break;
    case 'J':
        eraseDisplay(p.value(0, 0));
        break;
    case 'K':
        eraseLine(p.value(0, 0));
        break;
    case 'L':
        insertLines(n);
        break;
    case 'M':
        deleteLines(n);
        break;
    case 'P':
        deleteCells(n);
        break;
    case 'S':
        scrollUp(_top, n, true);
        break;
    case 'T':
        if (p.count <= 1) // with more it is a mouse-tracking request
            scrollDown(_top, n);
        break;
    case 'X':
        // The erase starts at the cursor's own cell, so a wrap still pending there is dropped and
        // the next character goes into that cell.
        _pendingWrap = false;
        // n can be as large as 65535, so the end is cut to the row: at column 70 of 80, CSI 20 X
        // clears cells 70 to 79.
        erase(_row, _col, std::min(_cols, _col + n));
        break;
    case 'Z':
        backTab(n);
        break;
    case 'b':
        // Capped at one screenful, 1920 for 80 by 24, so a huge count cannot hold up the feed.
        // Nothing happens while _last is 0, that is, before there is a character to repeat.
        for (int k = std::min(n, _cols * _rows); _last != 0 && k > 0; --k)
            put(_last);
        break;
    case 'c':
        if (p.value(0, 0) == 0)
            reply("\x1b[?62;22c"); // a VT220 with ANSI colour
        break;
    case 'd':
        moveToOrigin(n - 1, _col);
        break;
    case 'g':
        if (p.value(0, 0) == 0)
            _tabs[size_t(_col)] = false;
        else if (p.value(0, 0) == 3)
            std::fill(_tabs.begin(), _tabs.end(), false);
        break;
    case 'h':
    case 'l':
        // Each parameter is a mode of its own: CSI 4;20 h turns on both. One left out reads as 0,
        // which setMode() ignores.
        for (int k = 0; k < p.count; ++k)
            setMode(p.value(k, 0), seq.final == 'h');
        break;
    case 'm':
        selectGraphics(p);
        break;
    case 'n':
        if (p.value(0, 0) == 5) {
            reply("\x1b[0n");
        } else if (p.value(0, 0) == 6) {
            // In origin mode the row is reported from the region's top, matching how CSI H reads
            // it: with _top 4 and _row 6 the answer says row 3.
            const int row = _origin ? _row - _top : _row;
            reply("\x1b[" + std::to_string(row + 1) + ';' + std::to_string(_col + 1) + 'R');
        }
        break;
    case 'r':
        // A missing, zero or too large bottom becomes the last row: on 24 rows both CSI 5 r and
        // CSI 5;99 r pass 4 and 23.
        setRegion(n - 1, std::min(p.count1(1, _rows), _rows) - 1);
        break;
    case 's':
        saveCursor();
        break;
    case 'u':
        restoreCursor();
        break;
    default:
        break;
    }
}

void TerminalScreen::csiPrivate(const VtSequence &seq)
{
    const VtParams &p = seq.params;
    if (seq.marker == '?') {
        switch (seq.final) {
        case 'h':
        case 'l':
            for (int k = 0; k < p.count; ++k)
                setPrivateMode(p.value(k, 0), seq.final == 'h');
            break;
        // The selective erases. Cells carry no protection mark, so these erase just as the plain J
        // and K do.
        case 'J':
            eraseDisplay(p.value(0, 0));
            break;
        case 'K':
            eraseLine(p.value(0, 0));
            break;
        case 'n':
            if (p.value(0, 0) == 6) {
                const int row = _origin ? _row - _top : _row;
                reply("\x1b[?" + std::to_string(row + 1) + ';' + std::to_string(_col + 1) + 'R');
            }
            break;
        default:
            break;
        }
    } else if (seq.marker == '>' && seq.final == 'c' && p.value(0, 0) == 0) {
        reply("\x1b[>1;10;0c"); // a VT220, firmware 10
    }
}

void TerminalScreen::setMode(int mode, bool on)
{
    if (mode == 4)
        _insert = on;
    else if (mode == 20)
        _newline = on;
}

void TerminalScreen::setPrivateMode(int mode, bool on)
{
    switch (mode) {
    case 1:
        _appCursorKeys = on;
        break;
    case 6:
        // Set before the move, because moveToOrigin() reads it: turning the mode on homes to the
        // region's top, turning it off to the screen's.
        _origin = on;
        moveToOrigin(0, 0);
        break;
    case 7:
        _autowrap = on;
        // A wrap already pending must not outlive the mode that made it.
        if (!on)
            _pendingWrap = false;
        break;
    case 25:
        _cursorVisible = on;
        break;
    case 47:
        switchScreen(on, false);
        break;
    case 1047:
        // Leaving clears the alternate screen, so the next program finds it empty.
        if (!on && _alt)
            clearGrid(_altGrid);
        switchScreen(on, false);
        break;
    case 1049:
        // saved() picks its slot by _alt, so the save has to come before the switch and the
        // restore after the switch back for both to use the main screen's slot. The tests of _alt
        // make a repeated set or reset do nothing; a second set would otherwise clear the
        // alternate screen in use.
        if (on) {
            if (!_alt) {
                saveCursor();
                switchScreen(true, true);
            }
        } else if (_alt) {
            switchScreen(false, false);
            restoreCursor();
        }
        break;
    case 2004:
        _bracketedPaste = on;
        break;
    default:
        break;
    }
}

// Resets modes, pen and scroll region but leaves the cells, the cursor's position, the tab stops,
// the title and the choice of screen. _newline and _bracketedPaste also keep their values.
void TerminalScreen::softReset()
{
    _pen = Pen();
    _autowrap = true;
    _origin = false;
    _insert = false;
    _cursorVisible = true;
    _appCursorKeys = false;
    _g0Graphics = false;
    _g1Graphics = false;
    _shift = 0;
    _top = 0;
    _bottom = _rows - 1;
    _pendingWrap = false;
    // Only the slot of the screen now shown; the other screen's saved cursor stays.
    saved() = SavedCursor();
}

// Applies the parameters to the pen from left to right, so later ones win: 1;0;3 leaves italic
// alone. A parameter left out reads as 0 and resets.
void TerminalScreen::selectGraphics(const VtParams &p)
{
    if (p.count == 0) {
        _pen = Pen();
        return;
    }
    for (int i = 0; i < p.count;) {
        const int v = p.value(i, 0);
        int next = i + 1;
        switch (v) {
        case 0:
            _pen = Pen();
            break;
        // Only a colon ties the next value to the underline: 4;0 is an underline followed by a
        // full reset.
        case 4:
            // 4:0 is no underline; 4:1 to 4:5 are its kinds, all drawn as one underline.
            if (next < p.count && p.sub[next] && p.value(next, 1) == 0)
                _pen.attrs &= ~AttrUnderline;
            else
                _pen.attrs |= AttrUnderline;
            break;
        case 38:
            // The index returned skips the colour's own numbers; otherwise the 5 and 1 of 38;5;1
            // would also be taken as blink and bold.
            next = extendedColour(p, i, &_pen.fg);
            break;
        case 39:
            _pen.fg = TermColor::Default;
            break;
        case 48:
            next = extendedColour(p, i, &_pen.bg);
            break;
        case 49:
            _pen.bg = TermColor::Default;
            break;
        case 58: { // the underline's colour, not drawn
            uint32_t ignored = 0;
            // Still parsed, so that its numbers are not read as renditions.
            next = extendedColour(p, i, &ignored);
            break;
        }
        default: {
            const auto attr = std::find_if(std::begin(ATTR_CODES), std::end(ATTR_CODES),
                                           [v](const AttrCode &a) { return a.code == v; });
            if (attr != std::end(ATTR_CODES))
                _pen.attrs = uint16_t((_pen.attrs | attr->set) & ~attr->clear);
            else if (v >= 30 && v <= 37)
                _pen.fg = TermColor::indexed(v - 30);
            else if (v >= 40 && v <= 47)
                _pen.bg = TermColor::indexed(v - 40);
            else if (v >= 90 && v <= 97)
                _pen.fg = TermColor::indexed(v - 90 + 8);
            else if (v >= 100 && v <= 107)
                _pen.bg = TermColor::indexed(v - 100 + 8);
            break;
        }
        }
        // Steps over sub-parameters not yet read, so 4:3 does not also turn on italic.
        while (next < p.count && p.sub[next])
            ++next;
        i = next;
    }
}

// 38/48/58 at i, as 5;n or 2;r;g;b, or with colons 5:n, 2:r:g:b or 2:space:r:g:b. Sets the colour
// when the form is whole and its numbers in range; returns the index after what it read.
int TerminalScreen::extendedColour(const VtParams &p, int i, uint32_t *colour)
{
    // The separator after the code decides the form. With colons, the run of sub-parameters bounds
    // the colour and end is the index after it; with semicolons the length follows from the kind.
    const bool colons = i + 1 < p.count && p.sub[i + 1];
    int end = i + 1;
    if (colons) {
        while (end < p.count && p.sub[end])
            ++end;
    }
    const int kind = p.value(i + 1, -1);
    if (kind == 5) {
        const int n = p.value(i + 2, -1);
        if ((!colons || end == i + 3) && n >= 0 && n <= 255 && i + 2 < p.count)
            *colour = TermColor::indexed(n);
        // May lie beyond p.count when the list is cut short, which simply ends the caller's loop.
        return colons ? end : i + 3;
    }
    if (kind == 2) {
        // 38:2::10:20:30 at i = 0 has end 6, so red is at index 3; 38:2:10:20:30 has end 5, so red
        // is at index 2.
        const int first = colons && end - i == 6 ? i + 3 : i + 2; // skip the colour space
        const int r = p.value(first, 0);
        const int g = p.value(first + 1, 0);
        const int b = p.value(first + 2, 0);
        // The last component must be present: 38;2;10;20 has count 4 and first + 2 is 4, so the
        // colour stays as it was. One left empty in the middle reads as 0.
        if (first + 2 < (colons ? end : p.count) && r <= 255 && g <= 255 && b <= 255)
            *colour = TermColor::rgb(r, g, b);
        return colons ? end : i + 5;
    }
    return colons ? end : i + 2;
}

void TerminalScreen::oscDispatch(const char *data, size_t length)
{
    // A copy, because the parser reuses its buffer for the next string.
    const std::string text(data, length);
    const size_t semicolon = text.find(';');
    if (semicolon == std::string::npos)
        return;
    const std::string command = text.substr(0, semicolon);
    // Only the first semicolon separates, so 0;a;b sets the title a;b, and 2; sets an empty one.
    if (command == "0" || command == "2")
        _title = text.substr(semicolon + 1);
}
