// widgets/terminalaccessible.cpp — the terminal screen's accessible text.
#include "widgets/terminalaccessible.h"
#include "terminal/terminalcontrol.h"
#include "widgets/terminalview.h"

#include <QAccessibleWidget>

#include <algorithm>

namespace
{

// A row's length without its trailing blanks.
int rowLength(const TerminalScreen &screen, int row)
{
    // Counts down from the right edge, so blanks between words stay and a wholly blank row gives
    // 0.
    int length = screen.cols();
    while (length > 0 && screen.cell(row, length - 1).ch == U' ')
        --length;
    return length;
}

// Answers each query from the screen as it is at that moment and caches nothing, so an offset
// handed out earlier may point elsewhere once the screen has changed.
class TerminalAccessible : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    explicit TerminalAccessible(TerminalView *view) : QAccessibleWidget(view, QAccessible::Terminal) {}

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast matters: the text interface is the second base class, so its address inside the
        // object differs from that of `this`, and a void pointer cannot correct that later.
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.multiLine = true;
        state.selectableText = true;
        return state;
    }

    int characterCount() const override { return int(screenText(screen()).size()); }
    int cursorPosition() const override
    {
        return screenOffset(screen(), screen().cursorRow(), screen().cursorCol());
    }
    void setCursorPosition(int) override {} // the device moves the cursor
    QString text(int startOffset, int endOffset) const override
    {
        // The start is brought into the text, an end before the start gives an empty string, and
        // mid() stops at the last character when the end lies beyond it.
        const QString all = screenText(screen());
        startOffset = std::clamp(startOffset, 0, int(all.size()));
        return all.mid(startOffset, std::max(0, endOffset - startOffset));
    }

    int selectionCount() const override { return 0; }
    void selection(int, int *startOffset, int *endOffset) const override { *startOffset = *endOffset = 0; }
    void addSelection(int, int) override {}
    void setSelection(int, int, int) override {}
    void removeSelection(int) override {}

    QRect characterRect(int offset) const override
    {
        // The point holds the column in x and the row in y, hence the swapped order for cellRect.
        // Accessibility rectangles are in screen coordinates.
        const QPoint cell = cellOf(offset);
        const QRect rect = view()->cellRect(cell.y(), cell.x());
        return QRect(view()->mapToGlobal(rect.topLeft()), rect.size());
    }

    int offsetAtPoint(const QPoint &point) const override
    {
        const QPoint local = view()->mapFromGlobal(point);
        // Tested first because cellAt clamps: a point outside the view would otherwise get the
        // nearest cell's offset.
        if (!view()->rect().contains(local))
            return -1;
        const QPoint cell = view()->cellAt(local);
        return screenOffset(screen(), cell.y(), cell.x());
    }

    void scrollToSubstring(int, int) override {} // the whole screen is always in view

    QString attributes(int offset, int *startOffset, int *endOffset) const override
    {
        *startOffset = offset;
        *endOffset = offset;
        return QString();
    }

private:
    TerminalView *view() const { return static_cast<TerminalView *>(widget()); }
    const TerminalScreen &screen() const { return view()->control().screen(); }

    // The cell (col, row) at an offset of screenText.
    QPoint cellOf(int offset) const
    {
        // The inverse of screenOffset: each row passed takes off its length and one for its
        // newline. With rows of 5, 0 and 3 letters, offset 8 becomes 2, then 1, which is column 1
        // of row 2. Offset 5, the first newline, is the cell just after row 0's text.
        const TerminalScreen &s = screen();
        for (int row = 0; row < s.rows(); ++row) {
            const int length = rowLength(s, row);
            if (offset <= length)
                return {std::max(0, offset), row};
            offset -= length + 1;
        }
        return {0, s.rows() - 1};
    }
};

QAccessibleInterface *terminalAccessible(const QString &, QObject *object)
{
    if (auto *view = qobject_cast<TerminalView *>(object))
        return new TerminalAccessible(view);
    // Qt offers the factory objects of other classes too; a null answer leaves them to other
    // factories.
    return nullptr;
}

} // namespace

QString screenText(const TerminalScreen &screen)
{
    QString text;
    for (int row = 0; row < screen.rows(); ++row) {
        // The newline goes before each row but the first, so blank rows remain as empty lines and
        // the text does not end in an extra one.
        if (row > 0)
            text += QLatin1Char('\n');
        const int length = rowLength(screen, row);
        for (int col = 0; col < length; ++col) {
            const char32_t ch = screen.cell(row, col).ch;
            text += QString::fromUcs4(&ch, 1);
        }
    }
    return text;
}

int screenOffset(const TerminalScreen &screen, int row, int col)
{
    // With rows of 5, 0 and 3 letters, row 2 column 1 is 6 + 1 + 1 = 8. The row must exist, as its
    // cells are read for its length.
    int offset = 0;
    for (int r = 0; r < row; ++r)
        offset += rowLength(screen, r) + 1;
    return offset + std::min(col, rowLength(screen, row));
}

void useTerminalAccessible()
{
    QAccessible::installFactory(terminalAccessible); // once: a factory already installed is not added again
}
