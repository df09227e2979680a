// terminal/vtparser.h — received bytes to terminal actions, on the DEC/ECMA-48 state machine: every
// byte in every state has an action, so a malformed or unknown sequence is consumed the way a terminal
// consumes it and never shows. The state is kept between feed() calls, so a sequence or a UTF-8
// character split across two chunks works. Plain C++17.
//
// The bytes are UTF-8: 0x80-0x9F are parts of characters, never 8-bit C1 controls. A malformed UTF-8
// sequence prints one U+FFFD per maximal bad part, as a terminal does.
#pragma once

#include <cstddef>
#include <cstdint>

// The parameters of a control sequence as they came, flat: "1;38:2::10:20:30" is the values
// 1, 38, 2, -, 10, 20, 30 with the last five marked as sub-parameters (they followed a ':').
struct VtParams {
    static constexpr int Max = 32;        // a sequence with more parameters is consumed and ignored
    static constexpr int Ceiling = 65535; // a larger number reads as this
    int count = 0;
    int values[Max]; // -1 where the parameter was left out
    bool sub[Max];   // this value followed a ':' (a sub-parameter of the value before)

    // The value at i, or def where it is left out or beyond the end.
    int value(int i, int def) const { return i < count && values[i] >= 0 ? values[i] : def; }
    // As value(), but 0 also reads as def: the rule of counts such as CUU's.
    int count1(int i, int def = 1) const { return i < count && values[i] > 0 ? values[i] : def; }
};

// A dispatched escape or control sequence.
struct VtSequence {
    char marker = 0;                // CSI's private marker '<' '=' '>' '?', or 0
    char intermediates[2] = {0, 0}; // up to two bytes 0x20-0x2F; more and the sequence is ignored
    int intermediateCount = 0;
    char final = 0;  // 0x30-0x7E for ESC, 0x40-0x7E for CSI
    VtParams params; // CSI only

    char intermediate() const { return intermediateCount ? intermediates[0] : 0; }
};

// What the parser hands out. Printable ASCII in the ground state comes as runs, so plain text costs a
// loop in the handler, not a call per byte.
class VtHandler
{
public:
    virtual ~VtHandler() = default;
    virtual void printRun(const char *ascii, size_t length) = 0; // bytes 0x20-0x7E only
    virtual void print(char32_t ch) = 0;                         // any other character, >= 0xA0 or U+FFFD
    virtual void execute(unsigned char control) = 0;             // C0 controls 0x00-0x1F except ESC
    virtual void escDispatch(const VtSequence &seq) = 0;
    virtual void csiDispatch(const VtSequence &seq) = 0;
    // An OSC string without its ESC ] and its BEL or ST; one longer than MaxOsc bytes is dropped.
    virtual void oscDispatch(const char *data, size_t length) = 0;
};

class VtParser
{
public:
    static constexpr size_t MaxOsc = 4096;

    explicit VtParser(VtHandler &handler) : _handler(handler) {}
    void feed(const char *data, size_t length);
    // Back to the ground state with nothing half read (a terminal reset).
    void reset();

private:
    enum class State : uint8_t {
        Ground,
        Escape,
        EscapeIntermediate,
        CsiEntry,
        CsiParam,
        CsiIntermediate,
        CsiIgnore,
        OscString,
        // DCS, SOS, PM and APC strings: nothing here acts on them, so their states are one, which
        // consumes everything up to the string terminator.
        IgnoredString,
    };

    void byte(unsigned char b);
    void ground(unsigned char b);
    void utf8(unsigned char b);
    void escape(unsigned char b);
    void csi(unsigned char b);
    void osc(unsigned char b);
    void clear();
    void collect(unsigned char b);
    void param(unsigned char b);
    void enter(State state) { _state = state; }
    void endOsc();

    VtHandler &_handler;
    State _state = State::Ground;
    // The UTF-8 character under way: the code point so far, the bytes still to come and the range the
    // next byte must be in.
    char32_t _code = 0;
    int _needed = 0;
    unsigned char _lower = 0x80;
    unsigned char _upper = 0xBF;
    VtSequence _seq;
    bool _overflow = false; // too many parameters or intermediates: consume, do not dispatch
    char _osc[MaxOsc];
    size_t _oscLength = 0;
    bool _oscOverflow = false;
};
