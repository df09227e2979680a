// tests/tst_terminalkeys.cpp — the bytes the Terminal view sends for each key press and for a paste.
#include "terminal/terminalkeys.h"

#include <QtTest>

// Checks, table by table, which bytes terminalKeyBytes() returns for a key press and pasteBytes()
// for pasted text. Each _data() slot fills a table of named rows, and Qt Test then runs the slot
// of the same name once per row, which fetches the columns and compares the result with the
// expected bytes. The key rows go through the key() helper and take their terminal settings from
// modes(). TerminalKeyModes is declared as a metatype because Qt Test keeps each cell by its
// metatype, so a struct column needs it.
Q_DECLARE_METATYPE(TerminalKeyModes)

class TestTerminalKeys : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test pairs a test with its table by the _data suffix alone, so a slot and its table must
    // be renamed together.
    void keys_data();
    void keys();
    void paste_data();
    void paste();
};

namespace
{

const Qt::KeyboardModifiers NONE = Qt::NoModifier;
const Qt::KeyboardModifiers SHIFT = Qt::ShiftModifier;
const Qt::KeyboardModifiers CTRL = Qt::ControlModifier;
const Qt::KeyboardModifiers ALT = Qt::AltModifier;

// The defaults are the baseline for most rows: no line ending chosen, Backspace as DEL, cursor
// keys not in application mode. A row names only the setting it varies.
TerminalKeyModes modes(LineEnding enter = LineEnding::None, BackspaceCode backspace = BackspaceCode::Del,
                       bool application = false)
{
    TerminalKeyModes m;
    m.enter = enter;
    m.backspace = backspace;
    m.applicationCursorKeys = application;
    return m;
}

const TerminalKeyModes NORMAL = modes();
const TerminalKeyModes APPLICATION = modes(LineEnding::None, BackspaceCode::Del, true);

// Adds one row to the current table. The values must be streamed in the order and with the exact
// types of the columns in keys_data(), which is why the modifiers are cast to int. A literal
// passed as bytes ends at its first NUL.
void key(const char *name, int k, Qt::KeyboardModifiers modifiers, const QString &text,
         const TerminalKeyModes &m, const QByteArray &bytes)
{
    QTest::newRow(name) << k << int(modifiers) << text << m << bytes;
}

} // namespace

void TestTerminalKeys::keys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("text");
    QTest::addColumn<TerminalKeyModes>("modes");
    QTest::addColumn<QByteArray>("bytes");

    key("letter", Qt::Key_A, NONE, "a", NORMAL, "a");
    key("shifted letter", Qt::Key_A, SHIFT, "A", NORMAL, "A");
    key("e acute in UTF-8", Qt::Key_Eacute, NONE, "\u00e9", NORMAL, "\xc3\xa9");
    key("euro sign in UTF-8", Qt::Key_E, NONE, "\u20ac", NORMAL, "\xe2\x82\xac");
    // QString holds this character as two UTF-16 surrogates, yet the expected result is one
    // four-byte UTF-8 sequence. The key code is 0, so the text alone decides the bytes.
    key("character beyond the BMP", 0, NONE, "\U0001F600", NORMAL, "\xf0\x9f\x98\x80");
    key("keypad digit", Qt::Key_5, Qt::KeypadModifier, "5", NORMAL, "5");
    key("space", Qt::Key_Space, NONE, " ", NORMAL, " ");

    key("Enter, no ending: CR", Qt::Key_Return, NONE, "\r", NORMAL, "\r");
    key("Enter, CR", Qt::Key_Return, NONE, "\r", modes(LineEnding::CR), "\r");
    key("Enter, LF", Qt::Key_Return, NONE, "\r", modes(LineEnding::LF), "\n");
    key("Enter, CRLF", Qt::Key_Return, NONE, "\r", modes(LineEnding::CRLF), "\r\n");
    key("keypad Enter as Enter", Qt::Key_Enter, Qt::KeypadModifier, "\r", modes(LineEnding::CRLF), "\r\n");
    key("Shift+Enter", Qt::Key_Return, SHIFT, "\r", NORMAL, "\r");

    key("Backspace DEL", Qt::Key_Backspace, NONE, "\b", NORMAL, "\x7f");
    key("Backspace ^H", Qt::Key_Backspace, NONE, "\b", modes(LineEnding::None, BackspaceCode::Bs), "\x08");
    key("Tab", Qt::Key_Tab, NONE, "\t", NORMAL, "\t");
    key("Shift+Tab as Backtab", Qt::Key_Backtab, SHIFT, "", NORMAL, "\x1b[Z");
    key("Shift+Tab as Tab", Qt::Key_Tab, SHIFT, "\t", NORMAL, "\x1b[Z");
    key("Esc", Qt::Key_Escape, NONE, "\x1b", NORMAL, "\x1b");

    // A control code is the low five bits of the character: A is 0x41, which gives 0x01, and [ is
    // 0x5b, which gives 0x1b.
    key("Ctrl+A", Qt::Key_A, CTRL, "\x01", NORMAL, "\x01");
    key("Ctrl+C whatever the text", Qt::Key_C, CTRL, "", NORMAL, "\x03");
    key("Ctrl+Z", Qt::Key_Z, CTRL, "\x1a", NORMAL, "\x1a");
    key("Ctrl+Shift+A", Qt::Key_A, CTRL | SHIFT, "\x01", NORMAL, "\x01");
    // Built with a length because a "\0" literal would convert to an empty array, which means that
    // nothing is sent.
    key("Ctrl+@", Qt::Key_At, CTRL | SHIFT, "", NORMAL, QByteArray(1, '\0'));
    key("Ctrl+space", Qt::Key_Space, CTRL, " ", NORMAL, QByteArray(1, '\0'));
    // Some digits and the slash stand in for control characters: 2 gives NUL, 6 gives 0x1e like ^,
    // 8 gives 0x7f like ?, and / gives 0x1f like _. A digit without such a code, such as 1, is
    // sent as itself.
    key("Ctrl+2", Qt::Key_2, CTRL, "2", NORMAL, QByteArray(1, '\0'));
    key("Ctrl+[", Qt::Key_BracketLeft, CTRL, "\x1b", NORMAL, "\x1b");
    key("Ctrl+\\", Qt::Key_Backslash, CTRL, "\x1c", NORMAL, "\x1c");
    key("Ctrl+]", Qt::Key_BracketRight, CTRL, "\x1d", NORMAL, "\x1d");
    key("Ctrl+^", Qt::Key_AsciiCircum, CTRL | SHIFT, "\x1e", NORMAL, "\x1e");
    key("Ctrl+6", Qt::Key_6, CTRL, "6", NORMAL, "\x1e");
    key("Ctrl+_", Qt::Key_Underscore, CTRL | SHIFT, "\x1f", NORMAL, "\x1f");
    key("Ctrl+/", Qt::Key_Slash, CTRL, "/", NORMAL, "\x1f");
    key("Ctrl+?", Qt::Key_Question, CTRL | SHIFT, "", NORMAL, "\x7f");
    key("Ctrl+8", Qt::Key_8, CTRL, "8", NORMAL, "\x7f");
    key("Ctrl+1 has no code: the digit", Qt::Key_1, CTRL, "1", NORMAL, "1");
    // The key code is a Cyrillic letter, which has no control code of its own, so the expected
    // byte comes from the event's text.
    key("Ctrl with a letter of another script", 0x0444, CTRL, "\x01", NORMAL, "\x01");

    // The literal is split because a hex escape takes every hex digit after it: "\x1ba" would be
    // read as one oversized escape, not as ESC and the letter a.
    key("Alt+a", Qt::Key_A, ALT, "a", NORMAL,
        "\x1b"
        "a");
    key("Alt+Shift+a", Qt::Key_A, ALT | SHIFT, "A", NORMAL,
        "\x1b"
        "A");
    key("Alt+Ctrl+a", Qt::Key_A, ALT | CTRL, "", NORMAL, "\x1b\x01");
    key("Alt+Backspace", Qt::Key_Backspace, ALT, "\b", NORMAL, "\x1b\x7f");
    key("Alt+Enter", Qt::Key_Return, ALT, "\r", NORMAL, "\x1b\r");
    key("Alt+e acute", Qt::Key_Eacute, ALT, "\u00e9", NORMAL, "\x1b\xc3\xa9");
    // Ctrl and Alt together with printable text count as AltGr, so neither a control code nor an
    // ESC prefix is expected. In the Alt+Ctrl+a row the text is empty, and both appear.
    key("AltGr on Windows: the character alone", Qt::Key_Q, CTRL | ALT, "@", NORMAL, "@");
    key("Meta does not count", Qt::Key_A, Qt::MetaModifier, "a", NORMAL, "a");

    key("Up", Qt::Key_Up, NONE, "", NORMAL, "\x1b[A");
    key("Down", Qt::Key_Down, NONE, "", NORMAL, "\x1b[B");
    key("Right", Qt::Key_Right, NONE, "", NORMAL, "\x1b[C");
    key("Left", Qt::Key_Left, NONE, "", NORMAL, "\x1b[D");
    // Application mode changes the introducer of a plain cursor key from ESC [ to ESC O; the final
    // letter stays the same.
    key("Up, application", Qt::Key_Up, NONE, "", APPLICATION, "\x1bOA");
    key("Left, application", Qt::Key_Left, NONE, "", APPLICATION, "\x1bOD");
    key("keypad Left", Qt::Key_Left, Qt::KeypadModifier, "", NORMAL, "\x1b[D");
    // The modifier parameter is 1 plus 1 for Shift, 2 for Alt and 4 for Ctrl, so Ctrl+Shift gives
    // 6 and all three give 8. The leading 1 is there because the modifier has to be the second
    // parameter.
    key("Shift+Up", Qt::Key_Up, SHIFT, "", NORMAL, "\x1b[1;2A");
    key("Alt+Down", Qt::Key_Down, ALT, "", NORMAL, "\x1b[1;3B");
    key("Ctrl+Right", Qt::Key_Right, CTRL, "", NORMAL, "\x1b[1;5C");
    key("Ctrl+Shift+Left", Qt::Key_Left, CTRL | SHIFT, "", NORMAL, "\x1b[1;6D");
    key("Ctrl+Alt+Shift+Up", Qt::Key_Up, CTRL | ALT | SHIFT, "", NORMAL, "\x1b[1;8A");
    // ESC O has no room for a parameter, so a modified key takes the ESC [ form even in
    // application mode.
    key("Ctrl+Up, application: CSI", Qt::Key_Up, CTRL, "", APPLICATION, "\x1b[1;5A");

    key("Home", Qt::Key_Home, NONE, "", NORMAL, "\x1b[H");
    key("End", Qt::Key_End, NONE, "", NORMAL, "\x1b[F");
    key("Home, application", Qt::Key_Home, NONE, "", APPLICATION, "\x1bOH");
    key("End, application", Qt::Key_End, NONE, "", APPLICATION, "\x1bOF");
    key("Ctrl+End", Qt::Key_End, CTRL, "", NORMAL, "\x1b[1;5F");
    key("PgUp", Qt::Key_PageUp, NONE, "", NORMAL, "\x1b[5~");
    key("PgDn", Qt::Key_PageDown, NONE, "", NORMAL, "\x1b[6~");
    key("Shift+PgUp", Qt::Key_PageUp, SHIFT, "", NORMAL, "\x1b[5;2~");
    key("Insert", Qt::Key_Insert, NONE, "", NORMAL, "\x1b[2~");
    // The key has to be matched before its text is looked at, or the 0x7f would go out as if it
    // were Backspace.
    key("Delete, whatever its text", Qt::Key_Delete, NONE, "\x7f", NORMAL, "\x1b[3~");
    key("Ctrl+Delete", Qt::Key_Delete, CTRL, "", NORMAL, "\x1b[3;5~");

    key("F1", Qt::Key_F1, NONE, "", NORMAL, "\x1bOP");
    key("F2", Qt::Key_F2, NONE, "", NORMAL, "\x1bOQ");
    key("F3", Qt::Key_F3, NONE, "", NORMAL, "\x1bOR");
    key("F4", Qt::Key_F4, NONE, "", NORMAL, "\x1bOS");
    key("F5", Qt::Key_F5, NONE, "", NORMAL, "\x1b[15~");
    key("F6", Qt::Key_F6, NONE, "", NORMAL, "\x1b[17~");
    key("F7", Qt::Key_F7, NONE, "", NORMAL, "\x1b[18~");
    key("F8", Qt::Key_F8, NONE, "", NORMAL, "\x1b[19~");
    key("F9", Qt::Key_F9, NONE, "", NORMAL, "\x1b[20~");
    key("F10", Qt::Key_F10, NONE, "", NORMAL, "\x1b[21~");
    key("F11", Qt::Key_F11, NONE, "", NORMAL, "\x1b[23~");
    key("F12", Qt::Key_F12, NONE, "", NORMAL, "\x1b[24~");
    // A modifier moves F1 to F4 from ESC O to the ESC [ 1; form with the same final letter, while
    // F5 and up keep their number and add the modifier after it.
    key("Shift+F1", Qt::Key_F1, SHIFT, "", NORMAL, "\x1b[1;2P");
    key("Ctrl+F4", Qt::Key_F4, CTRL, "", NORMAL, "\x1b[1;5S");
    key("Shift+F5", Qt::Key_F5, SHIFT, "", NORMAL, "\x1b[15;2~");
    key("Alt+F12", Qt::Key_F12, ALT, "", NORMAL, "\x1b[24;3~");
    key("F13 sends nothing", Qt::Key_F13, NONE, "", NORMAL, "");

    key("lone Shift", Qt::Key_Shift, SHIFT, "", NORMAL, "");
    key("lone Control", Qt::Key_Control, CTRL, "", NORMAL, "");
    // The ESC prefix belongs to a key that yields bytes; with nothing to prefix, the result stays
    // empty.
    key("lone Alt: no ESC", Qt::Key_Alt, ALT, "", NORMAL, "");
    key("lone Meta", Qt::Key_Meta, Qt::MetaModifier, "", NORMAL, "");
    key("Caps Lock", Qt::Key_CapsLock, NONE, "", NORMAL, "");
    key("dead key", Qt::Key_Dead_Acute, NONE, "", NORMAL, "");
    key("Menu key", Qt::Key_Menu, NONE, "", NORMAL, "");
    // Control characters in the text are used only while Control is held; compare the row with a
    // letter of another script, where the same text is sent.
    key("control text without Control", Qt::Key_unknown, NONE, "\x01", NORMAL, "");
}

void TestTerminalKeys::keys()
{
    // QFETCH looks a column up by the variable's name and checks its type, so these declarations
    // must match keys_data() exactly.
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, text);
    QFETCH(TerminalKeyModes, modes);
    QFETCH(QByteArray, bytes);
    QCOMPARE(terminalKeyBytes(key, Qt::KeyboardModifiers(modifiers), text, modes), bytes);
}

void TestTerminalKeys::paste_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("bracketed");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("plain") << "ls -l" << false << QByteArray("ls -l");
    QTest::newRow("UTF-8") << "caf\u00e9" << false << QByteArray("caf\xc3\xa9");
    QTest::newRow("LF as CR") << "a\nb\n" << false << QByteArray("a\rb\r");
    // CR LF is one line end and must give one CR, or each pasted line would be followed by an
    // empty one. In the reverse order, LF CR, the two are separate line ends and give two.
    QTest::newRow("CR LF as one CR") << "a\r\nb" << false << QByteArray("a\rb");
    QTest::newRow("lone CR stays") << "a\rb" << false << QByteArray("a\rb");
    QTest::newRow("LF CR as two") << "a\n\rb" << false << QByteArray("a\r\rb");
    QTest::newRow("plain keeps an end marker") << "x\x1b[201~y" << false << QByteArray("x\x1b[201~y");
    QTest::newRow("bracketed") << "a\nb" << true << QByteArray("\x1b[200~a\rb\x1b[201~");
    // Even an empty paste is wrapped in the start and end markers.
    QTest::newRow("bracketed empty") << "" << true << QByteArray("\x1b[200~\x1b[201~");
    QTest::newRow("end marker inside left out")
        << "x\x1b[201~y\x1b[201~" << true << QByteArray("\x1b[200~xy\x1b[201~");
    // Taking out the inner marker joins "\x1b[20" and "1~" into a new end marker, which must go as
    // well, so a single pass over the original text is not enough. What remains is "xy".
    QTest::newRow("end marker spliced from pieces")
        << "x\x1b[20\x1b[201~1~y" << true << QByteArray("\x1b[200~xy\x1b[201~");
    // Only the end marker is taken out; a start marker or a colour sequence in the text passes
    // through unchanged.
    QTest::newRow("other sequences kept")
        << "\x1b[200~\x1b[31m" << true << QByteArray("\x1b[200~\x1b[200~\x1b[31m\x1b[201~");
}

void TestTerminalKeys::paste()
{
    QFETCH(QString, text);
    QFETCH(bool, bracketed);
    QFETCH(QByteArray, bytes);
    QCOMPARE(pasteBytes(text, bracketed), bytes);
}

// No application object is created, so the functions under test have to work without one.
QTEST_APPLESS_MAIN(TestTerminalKeys)
#include "tst_terminalkeys.moc"
