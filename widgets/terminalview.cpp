// widgets/terminalview.cpp — the terminal screen painted row by row, in runs of cells that look alike.
#include "widgets/terminalview.h"
#include "terminal/terminalcontrol.h"
#include "widgets/terminalaccessible.h"

#include <QAccessible>

#include <QApplication>
#include <QClipboard>
#include <QFontMetricsF>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>
#include <QtMath>

#include <algorithm>

namespace
{

// A frame at 60 Hz: a stream of changes is painted no more often.
const int FRAME_MS = 16;

// xterm's sixteen colours, with the defaults of the pane's own text and ground.
const QRgb BASIC_COLOURS[16] = {0x000000, 0xcd0000, 0x00a000, 0xa08000, 0x0000ee, 0xcd00cd,
                                0x00a0a0, 0xb0b0b0, 0x7f7f7f, 0xff0000, 0x00c000, 0xc0a000,
                                0x5c5cff, 0xff00ff, 0x00c0c0, 0xffffff};

// Indexes below 16 come from the table, 16 to 231 from a 6x6x6 colour cube with red changing
// slowest, and the rest from a ramp of greys. Index 196 is 180 into the cube: 180 / 36 = 5, 180 /
// 6 % 6 = 0 and 180 % 6 = 0, which is (255, 0, 0). Index 232 is grey 8, index 255 grey 238.
QRgb indexedColour(int index)
{
    if (index < 16)
        return BASIC_COLOURS[index];
    if (index < 232) {
        static const int levels[6] = {0, 95, 135, 175, 215, 255};
        const int i = index - 16;
        return qRgb(levels[i / 36], levels[i / 6 % 6], levels[i % 6]);
    }
    const int grey = 8 + (index - 232) * 10;
    return qRgb(grey, grey, grey);
}

// A cell's colour as the screen encodes it; `fallback` for the default.
QColor colourOf(uint32_t colour, const QColor &fallback)
{
    if (TermColor::isIndexed(colour))
        return QColor(indexedColour(TermColor::index(colour)));
    if (TermColor::isRgb(colour))
        return QColor(QRgb(TermColor::rgbValue(colour)));
    return fallback;
}

// The characters are not compared: paintEvent uses this to find how far one run of text can reach
// with a single font and pair of colours.
bool sameLook(const TermCell &a, const TermCell &b)
{
    return a.fg == b.fg && a.bg == b.bg && a.attrs == b.attrs;
}

} // namespace

TerminalView::TerminalView(TerminalControl &control, QWidget *parent) : QWidget(parent), _control(control)
{
    setFocusPolicy(Qt::StrongFocus);
    // Qt no longer clears the background before a paint, so paintEvent has to fill the whole area
    // it is given.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_InputMethodEnabled);
    setCursor(Qt::IBeamCursor);
    useTerminalAccessible(); // before Qt makes the first interface for the view
    setAccessibleName(QStringLiteral("Terminal"));
    setAccessibleDescription(QStringLiteral("Keys go to the device. Ctrl+Tab leaves the terminal; "
                                            "Ctrl+Shift+C copies, Ctrl+Shift+V pastes; Shift+Page Up shows "
                                            "the lines that left the screen."));
    _frame.setSingleShot(true);
    _frame.setInterval(FRAME_MS);
    connect(&_frame, &QTimer::timeout, this, &TerminalView::paintFrame);
    // gridSize, cellAt and paintEvent divide by the cell's size, so it must be set before any of
    // them can run.
    measureFont();
}

void TerminalView::screenChanged()
{
    // A running timer is left alone. Restarting it on each change would put the paint off for as
    // long as changes kept coming less than a frame apart.
    if (!_frame.isActive())
        _frame.start();
}

void TerminalView::paintFrame()
{
    // The rows are taken even while the view is hidden; Qt repaints the whole widget when it is
    // shown again, so none of them need remembering.
    const std::vector<int> rows = _control.takeDirtyRows();
    if (!isVisible())
        return;
    for (int row : rows) // the cursor's rows, left and reached, among them
        update(0, rowTop(row), width(), _cellHeight);
    // A screen reader follows the cursor, as it follows the caret of a text it reads.
    if (!rows.empty() && hasFocus() && QAccessible::isActive()) {
        const TerminalScreen &screen = _control.screen();
        QAccessibleTextCursorEvent moved(this, screenOffset(screen, screen.cursorRow(), screen.cursorCol()));
        QAccessible::updateAccessibility(&moved);
    }
}

// Only whole cells between the margins count, and never fewer than one each way, so a view
// squeezed to nothing still reports a usable grid.
QSize TerminalView::gridSize() const
{
    return {std::max(1, (width() - 2 * MARGIN) / _cellWidth),
            std::max(1, (height() - 2 * MARGIN) / _cellHeight)};
}

// A run of cells is drawn as one text, so every character must advance by the cell's whole pixels: a
// font whose advance has a fraction gets the spacing that rounds it, else a long run would end short
// of the next run's cell.
void TerminalView::measureFont()
{
    QFont plain = font();
    // Any spacing already in the widget's font would otherwise be counted in the measured advance.
    plain.setLetterSpacing(QFont::AbsoluteSpacing, 0);
    QFont bold = plain;
    bold.setBold(true);
    const QFontMetricsF metrics(plain);
    _cellWidth = std::max(1, qRound(metrics.horizontalAdvance(QLatin1Char('M'))));
    _cellHeight = std::max(1, qCeil(metrics.height()));
    _ascent = qRound(metrics.ascent());
    // An advance of 8.4 gives a cell of 8 and a spacing of -0.4. Bold is measured by itself
    // because its advance may differ, yet it must fill the same cell.
    for (QFont *face : {&plain, &bold})
        face->setLetterSpacing(QFont::AbsoluteSpacing,
                               _cellWidth - QFontMetricsF(*face).horizontalAdvance(QLatin1Char('M')));
    _plain = plain;
    _bold = bold;
}

void TerminalView::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange) {
        // The new cell size has to be known before gridSize is asked, since the same pane holds a
        // different number of cells in another font.
        measureFont();
        const QSize grid = gridSize();
        emit gridResized(grid.width(), grid.height());
        update();
    }
    QWidget::changeEvent(event);
}

void TerminalView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const QSize grid = gridSize();
    // Sent on each resize, even when the number of columns and rows comes out the same.
    emit gridResized(grid.width(), grid.height());
}

void TerminalView::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    update(); // the cursor is drawn filled while keys come here
    emit focusChanged(true);
}

void TerminalView::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    // The filled cursor becomes an outline.
    update();
    emit focusChanged(false);
}

// Tab and Shift+Tab reach the device; the focus moves on with Ctrl held.
bool TerminalView::event(QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Caught here because QWidget::event would use Tab to move the focus before keyPressEvent
        // saw it. Shift+Tab usually arrives as Key_Backtab, so either that key or a held Shift
        // means backwards.
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            if (key->modifiers() & Qt::ControlModifier)
                focusNextPrevChild(!(key->modifiers() & Qt::ShiftModifier) && key->key() != Qt::Key_Backtab);
            else
                keyPressEvent(key);
            return true;
        }
    }
    return QWidget::event(event);
}

void TerminalView::keyPressEvent(QKeyEvent *event)
{
    // The keypad flag is dropped so that the exact comparisons below also match keys from the
    // number pad.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const bool ctrlShift = modifiers == (Qt::ControlModifier | Qt::ShiftModifier);
    // The shortcut is used up even when nothing is selected, so it does not reach the device as a
    // keystroke.
    if (ctrlShift && event->key() == Qt::Key_C) {
        copySelection();
        return;
    }
    if (ctrlShift && event->key() == Qt::Key_V) {
        const QString text = QApplication::clipboard()->text();
        if (!text.isEmpty())
            emit pasteRequested(text);
        return;
    }
    if (modifiers == Qt::ShiftModifier && event->key() == Qt::Key_PageUp) {
        emit historyRequested();
        return;
    }
    emit keyTyped(event->key(), modifiers, event->text());
}

void TerminalView::inputMethodEvent(QInputMethodEvent *event)
{
    // Composed text has no key of its own, so it goes out as an unknown key with its text. An
    // event that only changes the text still being composed sends nothing.
    if (!event->commitString().isEmpty())
        emit keyTyped(Qt::Key_unknown, Qt::NoModifier, event->commitString());
    event->accept();
}

QVariant TerminalView::inputMethodQuery(Qt::InputMethodQuery query) const
{
    if (query != Qt::ImCursorRectangle)
        return QWidget::inputMethodQuery(query);
    // Tells the input method where the cursor is, so that its candidate window can open beside it.
    const TerminalScreen &screen = _control.screen();
    return QRect(MARGIN + screen.cursorCol() * _cellWidth, rowTop(screen.cursorRow()), _cellWidth,
                 _cellHeight);
}

void TerminalView::wheelEvent(QWheelEvent *event)
{
    if (event->angleDelta().y() > 0)
        emit historyRequested();
    event->accept();
}

QPoint TerminalView::cellAt(const QPoint &pos) const
{
    // The column may equal cols(), one past the last cell: a selection leaves out its end cell, so
    // without that position the last column could not be selected. The row has no such extra
    // place.
    const TerminalScreen &screen = _control.screen();
    return {std::clamp((pos.x() - MARGIN) / _cellWidth, 0, screen.cols()),
            std::clamp((pos.y() - MARGIN) / _cellHeight, 0, screen.rows() - 1)};
}

void TerminalView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    _selecting = true;
    // Equal ends mean no selection, so a press drops the old one and a click without a drag
    // selects nothing.
    _selectFrom = _selectTo = cellAt(event->pos());
    update();
}

void TerminalView::mouseMoveEvent(QMouseEvent *event)
{
    if (!_selecting)
        return;
    _selectTo = cellAt(event->pos());
    update();
}

void TerminalView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !_selecting)
        return;
    _selectTo = cellAt(event->pos());
    _selecting = false;
    update();
}

// The selection's cells in reading order: from its start to the cell before its end.
bool TerminalView::isSelected(int row, int col) const
{
    if (_selectFrom == _selectTo)
        return false;
    QPoint from = _selectFrom;
    QPoint to = _selectTo;
    // Pairs compare by row first, then by column, so a drag upwards or to the left is put in
    // reading order.
    if (std::make_pair(from.y(), from.x()) > std::make_pair(to.y(), to.x()))
        std::swap(from, to);
    // From row 1 column 3 to row 2 column 2 takes row 1 from column 3 to its right edge, and
    // columns 0 and 1 of row 2.
    const auto at = std::make_pair(row, col);
    return at >= std::make_pair(from.y(), from.x()) && at < std::make_pair(to.y(), to.x());
}

QString TerminalView::selectedText() const
{
    if (_selectFrom == _selectTo)
        return QString();
    QPoint from = _selectFrom;
    QPoint to = _selectTo;
    // Ordered as in isSelected, whichever way the mouse was dragged.
    if (std::make_pair(from.y(), from.x()) > std::make_pair(to.y(), to.x()))
        std::swap(from, to);
    return _control.text(from.y(), from.x(), to.y(), to.x());
}

void TerminalView::copySelection()
{
    const QString text = selectedText();
    // With nothing selected the clipboard keeps what it had.
    if (!text.isEmpty())
        QApplication::clipboard()->setText(text);
}

void TerminalView::paintEvent(QPaintEvent *event)
{
    const TerminalScreen &screen = _control.screen();
    QPainter painter(this);
    const QColor text = palette().color(QPalette::Text);
    const QColor ground = palette().color(QPalette::Base);
    painter.fillRect(event->rect(), ground);
    // Only the rows that touch the area to repaint are drawn, which is what makes paintFrame's
    // updates of single rows cheap.
    const int firstRow = std::max(0, (event->rect().top() - MARGIN) / _cellHeight);
    const int lastRow = std::min(screen.rows() - 1, (event->rect().bottom() - MARGIN) / _cellHeight);
    QFont plain = _plain;
    QFont bold = _bold;
    QString run;
    for (int row = firstRow; row <= lastRow; ++row) {
        const int top = rowTop(row);
        for (int col = 0; col < screen.cols();) {
            const TermCell &first = screen.cell(row, col);
            const bool selected = isSelected(row, col);
            // The run grows while the look and the selected state both stay the same, so the
            // colours worked out from its first cell hold for all of it.
            int end = col + 1;
            while (end < screen.cols() && sameLook(screen.cell(row, end), first) &&
                   isSelected(row, end) == selected)
                ++end;
            QColor fg = colourOf(first.fg, text);
            QColor bg = colourOf(first.bg, ground);
            // The swap comes before the dimming, so inverse dim text fades towards the ground it
            // is really drawn on. The selection's colours come last and replace both.
            if (first.attrs & AttrInverse)
                std::swap(fg, bg);
            if (first.attrs & AttrDim) // halfway to the ground
                fg = QColor((fg.red() + bg.red()) / 2, (fg.green() + bg.green()) / 2,
                            (fg.blue() + bg.blue()) / 2);
            if (selected) {
                fg = palette().color(QPalette::HighlightedText);
                bg = palette().color(QPalette::Highlight);
            }
            const QRect cells(MARGIN + col * _cellWidth, top, (end - col) * _cellWidth, _cellHeight);
            // The default ground was already filled for the whole area.
            if (bg != ground)
                painter.fillRect(cells, bg);
            run.clear();
            for (int c = col; c < end; ++c) {
                const char32_t ch = screen.cell(row, c).ch;
                // A character above 0xFFFF takes two UTF-16 units. Control characters become
                // blanks, so that the characters after them keep their columns.
                if (ch > 0xFFFF) {
                    run += QChar::highSurrogate(ch);
                    run += QChar::lowSurrogate(ch);
                } else {
                    run += ch >= 0x20 ? QChar(char16_t(ch)) : QLatin1Char(' ');
                }
            }
            // Hidden text still gets its background; only the characters are left out.
            if (!run.trimmed().isEmpty() && !(first.attrs & AttrHidden)) {
                QFont &face = (first.attrs & AttrBold) ? bold : plain;
                // The two fonts are reused from run to run, so each of these is set every time, on
                // or off; otherwise one run's underline would carry over to the next.
                face.setUnderline(first.attrs & AttrUnderline);
                face.setItalic(first.attrs & AttrItalic);
                face.setStrikeOut(first.attrs & AttrStrike);
                painter.setFont(face);
                painter.setPen(fg);
                // drawText places the baseline, not the top, at the given point, hence the ascent.
                painter.drawText(QPoint(cells.left(), top + _ascent), run);
            }
            col = end;
        }
    }
    if (screen.cursorVisible() && screen.cursorRow() >= firstRow && screen.cursorRow() <= lastRow) {
        // The column is capped so that a cursor standing past the last cell is drawn on it.
        const QRect cursor(MARGIN + std::min(screen.cursorCol(), screen.cols() - 1) * _cellWidth,
                           rowTop(screen.cursorRow()), _cellWidth, _cellHeight);
        if (hasFocus()) {
            // XOR with white inverts the pixels, so the character under the cursor stays readable
            // without being drawn again.
            painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
            painter.fillRect(cursor, Qt::white);
        } else {
            painter.setPen(text);
            // A one-pixel pen draws the right and bottom edges just outside the rectangle; taking
            // one off each keeps the outline inside the cell, where a repaint of its row clears
            // it.
            painter.drawRect(cursor.adjusted(0, 0, -1, -1));
        }
    }
}
