// log/pane/logaccessible.cpp — the log pane's accessible text: a bounded stretch of the log.
#include "log/pane/logaccessible.h"
#include "log/pane/logedit.h"

#include <QAccessibleWidget>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>

// Gives Qt's accessibility layer a text interface that covers one window of the log instead of the
// whole document. The window is worked out from the document's length and the caret, and nothing
// of it is stored: calls that take or give offsets work it out again. Requests come in as offsets
// from the window's start, are clamped and turned into document positions, and act through a text
// cursor; answers go back the same way. An offset therefore holds only until the caret or the text
// moves the window.
LogTextWindow logTextWindow(const QTextDocument *document, int cursor)
{
    // The count includes the document's final paragraph separator, which is not text and has no
    // position after it.
    const int length = document->characterCount() - 1;
    if (length <= LOG_ACCESSIBLE_CHARS)
        return {0, length};
    cursor = std::clamp(cursor, 0, length);
    int start = length - LOG_ACCESSIBLE_CHARS;
    if (cursor < start) {
        const int step = LOG_ACCESSIBLE_CHARS / 4;
        // With 1,000,000 characters and the caret at 300,000, (300,000 - 131,072) / 65,536 gives
        // 2, so the window starts at 131,072. A caret nearer the front than half a window gives 0.
        start = std::max(0, (cursor - LOG_ACCESSIBLE_CHARS / 2) / step * step);
    }
    const QTextBlock block = document->findBlock(start);
    if (block.position() < start) {
        const int next = block.position() + block.length();
        // On a line so long that the next one starts beyond the caret, the start stays mid-line;
        // otherwise the caret would fall outside the window.
        if (next <= cursor)
            start = next;
    }
    return {start, std::min(length, start + LOG_ACCESSIBLE_CHARS)};
}

LogTextWindow logTextWindow(const QTextEdit *pane)
{
    return logTextWindow(pane->document(), pane->textCursor().position());
}

namespace
{

// Line and paragraph ends as plain text gives them.
QString plainText(QString text)
{
    // Each replacement is one character for one, so offsets into the text stay true.
    for (QChar &c : text) {
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
            c = QLatin1Char('\n');
        else if (c == QChar::Nbsp)
            c = QLatin1Char(' ');
    }
    return text;
}

class LogAccessible : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    explicit LogAccessible(QTextEdit *pane) : QAccessibleWidget(pane, QAccessible::EditableText) {}

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.multiLine = true;
        state.selectableText = true;
        state.editable = !pane()->isReadOnly();
        state.readOnly = pane()->isReadOnly();
        return state;
    }

    // Qt's gives the whole log as the pane's value; its text is read through the text interface.
    QString text(QAccessible::Text type) const override
    {
        return type == QAccessible::Value ? QString() : QAccessibleWidget::text(type);
    }

    int characterCount() const override
    {
        const LogTextWindow window = logTextWindow(pane());
        return window.end - window.start;
    }

    int cursorPosition() const override { return offsetOf(pane()->textCursor().position()); }

    void setCursorPosition(int position) override
    {
        QTextCursor cursor = pane()->textCursor();
        // Converted while the caret is still in its old place, since moving it may shift the
        // window that the offset counts from.
        cursor.setPosition(positionOf(position));
        pane()->setTextCursor(cursor);
    }

    QString text(int startOffset, int endOffset) const override
    {
        // A cursor of its own on the document leaves the user's caret and selection alone.
        QTextCursor cursor(pane()->document());
        cursor.setPosition(positionOf(startOffset));
        // An end before the start gives an empty string, not the text between them.
        cursor.setPosition(positionOf(std::max(startOffset, endOffset)), QTextCursor::KeepAnchor);
        return plainText(cursor.selectedText());
    }

    int selectionCount() const override { return pane()->textCursor().hasSelection() ? 1 : 0; }

    // A selection that reaches outside the window is reported cut to the window's edges.
    void selection(int index, int *startOffset, int *endOffset) const override
    {
        const QTextCursor cursor = pane()->textCursor();
        if (index != 0 || !cursor.hasSelection()) {
            *startOffset = *endOffset = 0;
            return;
        }
        *startOffset = offsetOf(cursor.selectionStart());
        *endOffset = offsetOf(cursor.selectionEnd());
    }

    // The pane has a single selection, so adding one replaces it.
    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }

    void setSelection(int index, int startOffset, int endOffset) override
    {
        if (index != 0)
            return;
        QTextCursor cursor = pane()->textCursor();
        cursor.setPosition(positionOf(startOffset));
        // The pane's own caret has not moved yet, so both offsets are converted with the same
        // window. The end offset becomes the caret, the start its anchor.
        cursor.setPosition(positionOf(endOffset), QTextCursor::KeepAnchor);
        pane()->setTextCursor(cursor);
    }

    void removeSelection(int index) override
    {
        if (index != 0)
            return;
        QTextCursor cursor = pane()->textCursor();
        cursor.clearSelection();
        pane()->setTextCursor(cursor);
    }

    QRect characterRect(int offset) const override
    {
        QTextCursor cursor(pane()->document());
        cursor.setPosition(positionOf(offset));
        QRect rect = pane()->cursorRect(cursor);
        // Empty at the window's end, where a space's width stands in.
        const QString character = text(offset, offset + 1);
        rect.setWidth(
            pane()->fontMetrics().horizontalAdvance(character.isEmpty() ? QStringLiteral(" ") : character));
        rect.moveTopLeft(pane()->viewport()->mapToGlobal(rect.topLeft()));
        return rect;
    }

    int offsetAtPoint(const QPoint &point) const override
    {
        const QPoint local = pane()->viewport()->mapFromGlobal(point);
        if (!pane()->viewport()->rect().contains(local))
            return -1;
        const LogTextWindow window = logTextWindow(pane());
        const int position = pane()->cursorForPosition(local).position();
        // The user may have scrolled away from the caret, so text under the point can lie outside
        // the window and has no offset.
        return position < window.start || position > window.end ? -1 : position - window.start;
    }

    void scrollToSubstring(int startIndex, int) override
    {
        QTextCursor cursor(pane()->document());
        cursor.setPosition(positionOf(startIndex));
        const QRect rect = pane()->cursorRect(cursor);
        QScrollBar *bar = pane()->verticalScrollBar();
        // The rectangle is relative to the viewport: scrolled to 1000, with the line at 500 in a
        // viewport 300 high, the bar goes to 1400 and the line lands 100 below the top. The caret
        // stays, and with it the window.
        bar->setValue(bar->value() + rect.top() - pane()->viewport()->height() / 3);
    }

    QString attributes(int offset, int *startOffset, int *endOffset) const override
    {
        *startOffset = offset;
        *endOffset = offset;
        return QString();
    }

private:
    QTextEdit *pane() const { return static_cast<QTextEdit *>(widget()); }

    int offsetOf(int position) const
    {
        const LogTextWindow window = logTextWindow(pane());
        return std::clamp(position, window.start, window.end) - window.start;
    }

    int positionOf(int offset) const
    {
        const LogTextWindow window = logTextWindow(pane());
        // Offset 300,000 in a window from 131,072 to 393,216 is held to 262,144 and gives 393,216,
        // so a stale offset cannot leave the window.
        return window.start + std::clamp(offset, 0, window.end - window.start);
    }
};

QAccessibleInterface *logAccessible(const QString &, QObject *object)
{
    if (auto *pane = qobject_cast<LogEdit *>(object))
        return new LogAccessible(pane);
    // Leaves other objects to Qt's remaining factories.
    return nullptr;
}

} // namespace

void useLogAccessible()
{
    QAccessible::installFactory(logAccessible); // once: a factory already installed is not added again
}
