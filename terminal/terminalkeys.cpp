// terminal/terminalkeys.cpp — xterm's keyboard: control codes, the ESC prefix of Alt, and the CSI and SS3
// sequences with xterm's modifier parameter.
#include "terminal/terminalkeys.h"

#include <optional>

namespace
{

const char ESC = '\x1b';
const QByteArray CSI = QByteArrayLiteral("\x1b[");
const QByteArray SS3 = QByteArrayLiteral("\x1bO");
const QByteArray PASTE_START = QByteArrayLiteral("\x1b[200~");
const QByteArray PASTE_END = QByteArrayLiteral("\x1b[201~");

// xterm's modifier parameter: 1, plus 1 for Shift, 2 for Alt and 4 for Control.
int modifierParameter(Qt::KeyboardModifiers modifiers)
{
    int parameter = 1;
    if (modifiers & Qt::ShiftModifier)
        parameter += 1;
    if (modifiers & Qt::AltModifier)
        parameter += 2;
    if (modifiers & Qt::ControlModifier)
        parameter += 4;
    return parameter;
}

// A key whose sequence ends in a letter: CSI or SS3 and the letter, CSI 1;m and the letter when modified.
QByteArray letterSequence(char final, bool ss3, int modifier)
{
    if (modifier > 1)
        return CSI + "1;" + QByteArray::number(modifier) + final;
    return (ss3 ? SS3 : CSI) + final;
}

// A key of the form CSI n ~, CSI n;m ~ when modified.
QByteArray tildeSequence(int number, int modifier)
{
    QByteArray bytes = CSI + QByteArray::number(number);
    if (modifier > 1)
        bytes += ';' + QByteArray::number(modifier);
    return bytes + '~';
}

// The cursor, editing and function keys, which carry their modifiers in the sequence.
std::optional<QByteArray> sequenceKey(int key, int modifier, bool application)
{
    switch (key) {
    case Qt::Key_Up:
        return letterSequence('A', application, modifier);
    case Qt::Key_Down:
        return letterSequence('B', application, modifier);
    case Qt::Key_Right:
        return letterSequence('C', application, modifier);
    case Qt::Key_Left:
        return letterSequence('D', application, modifier);
    case Qt::Key_Home:
        return letterSequence('H', application, modifier);
    case Qt::Key_End:
        return letterSequence('F', application, modifier);
    case Qt::Key_F1:
    case Qt::Key_F2:
    case Qt::Key_F3:
    case Qt::Key_F4:
        return letterSequence(char('P' + (key - Qt::Key_F1)), true, modifier);
    case Qt::Key_Insert:
        return tildeSequence(2, modifier);
    case Qt::Key_Delete:
        return tildeSequence(3, modifier);
    case Qt::Key_PageUp:
        return tildeSequence(5, modifier);
    case Qt::Key_PageDown:
        return tildeSequence(6, modifier);
    default:
        break;
    }
    // F5 to F12 as the VT220 numbered them, with gaps where its keyboard had other keys.
    static const int FUNCTION_NUMBERS[] = {15, 17, 18, 19, 20, 21, 23, 24};
    if (key >= Qt::Key_F5 && key <= Qt::Key_F12)
        return tildeSequence(FUNCTION_NUMBERS[key - Qt::Key_F5], modifier);
    return std::nullopt;
}

// Control with a letter or with one of the keys a VT220 gave a control code: @ [ \ ] ^ _ ? space, and
// the digits 2 to 8 that stand for them on keyboards where those need Shift.
std::optional<char> controlCode(int key)
{
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return char(key - Qt::Key_A + 1);
    switch (key) {
    case Qt::Key_At:
    case Qt::Key_Space:
    case Qt::Key_2:
        return '\x00';
    case Qt::Key_BracketLeft:
    case Qt::Key_3:
        return '\x1b';
    case Qt::Key_Backslash:
    case Qt::Key_4:
        return '\x1c';
    case Qt::Key_BracketRight:
    case Qt::Key_5:
        return '\x1d';
    case Qt::Key_AsciiCircum:
    case Qt::Key_6:
        return '\x1e';
    case Qt::Key_Underscore:
    case Qt::Key_Slash:
    case Qt::Key_7:
        return '\x1f';
    case Qt::Key_Question:
    case Qt::Key_8:
        return '\x7f';
    default:
        return std::nullopt;
    }
}

bool isControl(QChar ch)
{
    return ch.unicode() < 0x20 || ch.unicode() == 0x7f;
}

bool isPrintable(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (const QChar ch : text)
        if (isControl(ch))
            return false;
    return true;
}

// The bytes of a key without Alt.
QByteArray plainKeyBytes(int key, Qt::KeyboardModifiers modifiers, const QString &text,
                         const TerminalKeyModes &modes)
{
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return modes.enter == LineEnding::None ? QByteArray("\r") : lineEndingText(modes.enter).toLatin1();
    case Qt::Key_Backspace:
        return modes.backspace == BackspaceCode::Del ? QByteArray("\x7f") : QByteArray("\x08");
    case Qt::Key_Tab:
        return modifiers & Qt::ShiftModifier ? CSI + 'Z' : QByteArray("\t");
    case Qt::Key_Backtab:
        return CSI + 'Z';
    case Qt::Key_Escape:
        return QByteArray(1, ESC);
    default:
        break;
    }
    const bool control = modifiers & Qt::ControlModifier;
    if (control)
        if (const std::optional<char> code = controlCode(key))
            return QByteArray(1, *code);
    // A control code the keyboard made itself (Control with a letter of another script) goes as it came.
    if (isPrintable(text) || (control && text.size() == 1 && isControl(text.at(0))))
        return text.toUtf8();
    return QByteArray();
}

} // namespace

QByteArray terminalKeyBytes(int key, Qt::KeyboardModifiers modifiers, const QString &text,
                            const TerminalKeyModes &modes)
{
    const Qt::KeyboardModifiers held =
        modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (const std::optional<QByteArray> sequence =
            sequenceKey(key, modifierParameter(held), modes.applicationCursorKeys))
        return *sequence;
    // Windows reports AltGr as Control and Alt: a character typed with both is the layout's own.
    if ((held & Qt::ControlModifier) && (held & Qt::AltModifier) && isPrintable(text))
        return text.toUtf8();
    QByteArray bytes = plainKeyBytes(key, held & ~Qt::AltModifier, text, modes);
    if ((held & Qt::AltModifier) && !bytes.isEmpty())
        bytes.prepend(ESC);
    return bytes;
}

QByteArray pasteBytes(const QString &text, bool bracketed)
{
    QString lines = text;
    lines.replace(QLatin1String("\r\n"), QLatin1String("\r"));
    lines.replace(QLatin1Char('\n'), QLatin1Char('\r'));
    const QByteArray bytes = lines.toUtf8();
    if (!bracketed)
        return bytes;
    // Left out as it forms, so that one spliced together from the pieces around another goes too. The
    // start holds no end, so the end is only ever found in the text.
    QByteArray out = PASTE_START;
    out.reserve(bytes.size() + PASTE_START.size() + PASTE_END.size());
    for (const char c : bytes) {
        out += c;
        if (c == '~' && out.endsWith(PASTE_END))
            out.chop(PASTE_END.size());
    }
    return out + PASTE_END;
}
