// terminal/terminalcontrol.cpp — the Terminal view's state: the screen fed, its answers and history
// taken, the keys' bytes.
#include "terminal/terminalcontrol.h"
#include "terminal/terminalkeys.h"

#include <algorithm>
#include <string>

void TerminalControl::receive(const QByteArray &bytes)
{
    _screen.feed(bytes.constData(), size_t(bytes.size()));
}

QByteArray TerminalControl::takeReplies()
{
    const std::string replies = _screen.takeReplies();
    return QByteArray(replies.data(), int(replies.size()));
}

void TerminalControl::keepHistory()
{
    const std::vector<std::string> lines = _screen.takeHistory();
    qsizetype size = _history.size();
    for (const std::string &line : lines)
        size += qsizetype(line.size()) + 1;
    _history.reserve(size);
    for (const std::string &line : lines) {
        _history.append(line.data(), int(line.size()));
        _history.append('\n');
    }
}

QString TerminalControl::takeHistory()
{
    keepHistory();
    const QString lines = QString::fromUtf8(_history);
    _history.clear();
    return lines;
}

std::vector<int> TerminalControl::takeDirtyRows()
{
    return _screen.takeDirtyRows();
}

void TerminalControl::resize(int cols, int rows)
{
    if (cols != _screen.cols() || rows != _screen.rows())
        _screen.resize(cols, rows);
}

void TerminalControl::flushScreen()
{
    const auto feed = [this](const std::string &bytes) { _screen.feed(bytes.data(), bytes.size()); };
    // Any sequence the device left half sent ends here: the terminal starts anew below.
    if (_screen.altScreen())
        feed("\x1b[?1049l");
    int last = _screen.rows() - 1;
    while (last >= 0 && _screen.rowText(last).empty())
        --last;
    const int cols = _screen.cols();
    const int rows = _screen.rows();
    if (last >= 0) {
        // The screen shrinks to its last written row, the rows above leaving as they scroll off, and a
        // new line then takes that row too: the screen's own history keeps wrapped lines whole.
        feed("\x1b[?6l\x1b[r\x1b[" + std::to_string(last + 1) + "H");
        _screen.resize(cols, 1);
        feed("\r\n");
    }
    _screen.reset();
    _screen.resize(cols, rows);
    keepHistory();
}

QByteArray TerminalControl::typed(int key, Qt::KeyboardModifiers modifiers, const QString &text,
                                  LineEnding enter)
{
    TerminalKeyModes modes;
    modes.applicationCursorKeys = _screen.applicationCursorKeys();
    modes.enter = enter;
    modes.backspace = _backspaceCtrlH ? BackspaceCode::Bs : BackspaceCode::Del;
    const QByteArray bytes = terminalKeyBytes(key, modifiers, text, modes);
    if (_localEcho) // Enter's lone CR shown as a new line, as the device's echo of it would be
        receive(bytes.endsWith('\r') ? bytes + '\n' : bytes);
    return bytes;
}

QByteArray TerminalControl::pasted(const QString &text) const
{
    return pasteBytes(text, _screen.bracketedPaste());
}

QString TerminalControl::text(int fromRow, int fromCol, int toRow, int toCol) const
{
    QString out;
    for (int row = fromRow; row <= toRow && row < _screen.rows(); ++row) {
        const int begin = row == fromRow ? fromCol : 0;
        const int end = row == toRow ? std::min(toCol, _screen.cols()) : _screen.cols();
        QString part;
        for (int col = begin; col < end; ++col) {
            const char32_t ch = _screen.cell(row, col).ch;
            part += QString::fromUcs4(&ch, 1);
        }
        if (row < toRow) {
            while (part.endsWith(QLatin1Char(' ')))
                part.chop(1);
            part += QLatin1Char('\n');
        }
        out += part;
    }
    return out;
}
