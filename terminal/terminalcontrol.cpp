// terminal/terminalcontrol.cpp — the Terminal view's state: the screen fed, its answers and history
// taken, the keys' bytes.
#include "terminal/terminalcontrol.h"
#include "terminal/terminalkeys.h"

#include <algorithm>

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

void TerminalControl::flushScreenToHistory()
{
    keepHistory();
    if (_screen.altScreen())
        return;
    int last = _screen.cursorRow();
    for (int row = _screen.rows() - 1; row > last; --row)
        if (!_screen.rowText(row).empty())
            last = row;
    for (int row = 0; row <= last; ++row) {
        const std::string line = _screen.rowText(row);
        _history.append(line.data(), int(line.size()));
        _history.append('\n');
    }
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
