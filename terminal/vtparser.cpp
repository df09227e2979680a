// terminal/vtparser.cpp — the DEC/ECMA-48 state machine and the UTF-8 decoder of its ground state.
#include "terminal/vtparser.h"

// Splits received bytes into text, controls and sequences and calls the handler in the order they
// complete. feed() takes runs of printable ASCII itself and leaves the rest to byte(), which first
// deals with the bytes that break off anything and then calls the routine of the current state.
// escape() and csi() gather a sequence in _seq and dispatch it at its final byte; osc() fills a
// buffer that endOsc() hands over. All progress is kept in members, so a call may end in the
// middle of anything.
void VtParser::feed(const char *data, size_t length)
{
    const auto *p = reinterpret_cast<const unsigned char *>(data);
    const auto *end = p + length;
    while (p < end) {
        // With a character half read, an ASCII byte has to go through utf8() so that U+FFFD is
        // printed before it.
        if (_state == State::Ground && _needed == 0 && *p >= 0x20 && *p < 0x7F) {
            const auto *run = p;
            while (p < end && *p >= 0x20 && *p < 0x7F)
                ++p;
            _handler.printRun(reinterpret_cast<const char *>(run), size_t(p - run));
            continue;
        }
        byte(*p++);
    }
}

void VtParser::reset()
{
    _state = State::Ground;
    _needed = 0;
    clear();
}

void VtParser::byte(unsigned char b)
{
    // From any state: CAN and SUB abandon what is under way, ESC starts a new sequence.
    if (b == 0x18 || b == 0x1A || b == 0x1B) {
        // The broken character is shown before the control acts, which keeps the output in order.
        if (_needed) {
            _needed = 0;
            _handler.print(0xFFFD);
        }
        // Must come before the state changes. CAN and SUB skip it, so a string they cut off is
        // dropped.
        if (b == 0x1B && _state == State::OscString)
            endOsc(); // ESC \ (ST) ends the string; the backslash is an escape of its own
        if (b == 0x1B) {
            clear();
            enter(State::Escape);
        } else {
            _handler.execute(b);
            enter(State::Ground);
        }
        return;
    }
    switch (_state) {
    case State::Ground:
        ground(b);
        break;
    case State::Escape:
    case State::EscapeIntermediate:
        escape(b);
        break;
    case State::CsiEntry:
    case State::CsiParam:
    case State::CsiIntermediate:
    case State::CsiIgnore:
        csi(b);
        break;
    case State::OscString:
        osc(b);
        break;
    // Only ESC, CAN and SUB leave this state, and they are handled above; BEL does not end such a
    // string.
    case State::IgnoredString:
        break;
    }
}

void VtParser::ground(unsigned char b)
{
    if (_needed || b >= 0x80) {
        utf8(b);
    } else if (b < 0x20) {
        _handler.execute(b);
    } else if (b < 0x7F) {
        const char ch = char(b);
        _handler.printRun(&ch, 1);
    }
}

void VtParser::utf8(unsigned char b)
{
    if (_needed) {
        if (b >= _lower && b <= _upper) {
            // E2 82 AC goes 0x2, 0x82, 0x20AC.
            _code = (_code << 6) | (b & 0x3F);
            // The narrower range set by the first byte holds for the second byte only.
            _lower = 0x80;
            _upper = 0xBF;
            // Code points 0x80-0x9F are C1 controls written in UTF-8: consumed, never shown.
            if (--_needed == 0 && _code >= 0xA0)
                _handler.print(_code);
            return;
        }
        // Cleared before ground(b), or the same byte would come back here. E2 41 prints U+FFFD and
        // then A.
        _needed = 0;
        _handler.print(0xFFFD);
        ground(b); // the byte that broke the character starts anew
        return;
    }
    _lower = 0x80;
    _upper = 0xBF;
    // C0 and C1 could only start overlong forms, so they fall to the last branch, with stray
    // continuation bytes and F5 to FF.
    if (b >= 0xC2 && b <= 0xDF) {
        _needed = 1;
        _code = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        _needed = 2;
        _code = b & 0x0F;
        if (b == 0xE0)
            _lower = 0xA0; // overlong
        else if (b == 0xED)
            _upper = 0x9F; // surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
        _needed = 3;
        _code = b & 0x07;
        if (b == 0xF0)
            _lower = 0x90; // overlong
        else if (b == 0xF4)
            _upper = 0x8F; // beyond U+10FFFF
    } else {
        _handler.print(0xFFFD);
    }
}

void VtParser::escape(unsigned char b)
{
    if (b < 0x20) {
        _handler.execute(b);
    } else if (b >= 0x80) {
        // Not part of any escape sequence: the escape is dropped and the byte is text again.
        enter(State::Ground);
        ground(b);
    } else if (b < 0x30) {
        collect(b);
        enter(State::EscapeIntermediate);
    } else if (b == 0x7F) {
        return;
    } else if (_state == State::Escape && b == '[') {
        // After an intermediate, '[' is an ordinary final byte, hence the test of _state here and
        // in the next two branches.
        enter(State::CsiEntry);
    } else if (_state == State::Escape && b == ']') {
        _oscLength = 0;
        _oscOverflow = false;
        enter(State::OscString);
    } else if (_state == State::Escape && (b == 'P' || b == 'X' || b == '^' || b == '_')) {
        enter(State::IgnoredString);
    } else {
        // An overflowed sequence still ends at its final byte, just without a dispatch.
        if (!_overflow) {
            _seq.final = char(b);
            _handler.escDispatch(_seq);
        }
        enter(State::Ground);
    }
}

void VtParser::csi(unsigned char b)
{
    if (b < 0x20) {
        _handler.execute(b);
        return;
    }
    if (b == 0x7F)
        return;
    if (b >= 0x80) {
        // The sequence is spoiled but not over: it is swallowed up to its final byte, so its
        // remainder never shows as text.
        enter(State::CsiIgnore);
        return;
    }
    if (_state == State::CsiIgnore) {
        if (b >= 0x40)
            enter(State::Ground);
        return;
    }
    if (b < 0x30) {
        collect(b);
        enter(State::CsiIntermediate);
    } else if (b < 0x3C) {
        if (_state == State::CsiIntermediate) {
            enter(State::CsiIgnore);
        } else {
            param(b);
            enter(State::CsiParam);
        }
    } else if (b < 0x40) {
        // A marker counts only directly after the '['; anywhere else it spoils the sequence.
        if (_state == State::CsiEntry) {
            _seq.marker = char(b);
            enter(State::CsiParam);
        } else {
            enter(State::CsiIgnore);
        }
    } else {
        if (!_overflow) {
            _seq.final = char(b);
            _handler.csiDispatch(_seq);
        }
        enter(State::Ground);
    }
}

void VtParser::osc(unsigned char b)
{
    if (b == 0x07) {
        endOsc();
        enter(State::Ground);
    } else if (b >= 0x20) {
        // Other controls inside the string are skipped without ending it.
        if (_oscLength < MaxOsc)
            _osc[_oscLength++] = char(b);
        else
            _oscOverflow = true;
    }
}

void VtParser::endOsc()
{
    if (!_oscOverflow)
        _handler.oscDispatch(_osc, _oscLength);
}

void VtParser::clear()
{
    _seq.marker = 0;
    _seq.intermediateCount = 0;
    // Old values stay in the arrays; they are harmless because the VtParams readers check count
    // and param() fills each entry as it opens it.
    _seq.params.count = 0;
    _overflow = false;
}

void VtParser::collect(unsigned char b)
{
    if (_seq.intermediateCount < 2)
        _seq.intermediates[_seq.intermediateCount++] = char(b);
    else
        _overflow = true;
}

void VtParser::param(unsigned char b)
{
    VtParams &p = _seq.params;
    // The first byte opens the first parameter, so CSI m has count 0 while CSI ; m has 2, both
    // left out.
    if (p.count == 0) {
        p.count = 1;
        p.values[0] = -1;
        p.sub[0] = false;
    }
    if (b <= '9') {
        int &v = p.values[p.count - 1];
        // Cutting to the ceiling after each digit keeps v * 10 + 9 within 655359, so a long number
        // cannot overflow.
        v = v < 0 ? b - '0' : v * 10 + (b - '0');
        if (v > VtParams::Ceiling)
            v = VtParams::Ceiling;
    } else if (p.count == VtParams::Max) {
        _overflow = true;
    } else {
        // A separator opens the next parameter, as left out until a digit comes; a ':' marks the
        // one after it, not the one before.
        p.values[p.count] = -1;
        p.sub[p.count] = b == ':';
        ++p.count;
    }
}
