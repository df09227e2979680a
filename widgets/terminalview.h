// widgets/terminalview.h — the terminal screen, painted: the controller's grid in a fixed-pitch font, its
// colours and the cursor, a selection made with the mouse. Changes are painted at most once a frame, only
// the rows that changed. Keys typed here are handed on as they come (the window encodes and sends them),
// Tab included: Ctrl+Tab and Ctrl+Shift+Tab move the focus on instead.
#pragma once

#include <QFont>
#include <QPoint>
#include <QTimer>
#include <QWidget>

class TerminalControl;

class TerminalView : public QWidget
{
    Q_OBJECT
public:
    TerminalView(TerminalControl &control, QWidget *parent = nullptr);

    // The screen changed: its changed rows are painted at the next frame.
    void screenChanged();
    // The cells the widget has room for, as its size gives them.
    QSize gridSize() const;
    QSize cellSize() const { return {_cellWidth, _cellHeight}; }
    // The selected text, rows ending in "\n"; empty when nothing is selected.
    QString selectedText() const;
    const TerminalControl &control() const { return _control; }
    // The cell (col, row) under a point of the widget, and a cell's rectangle in the widget.
    QPoint cellAt(const QPoint &pos) const;
    QRect cellRect(int row, int col) const
    {
        return {MARGIN + col * _cellWidth, rowTop(row), _cellWidth, _cellHeight};
    }

signals:
    void keyTyped(int key, Qt::KeyboardModifiers modifiers, const QString &text);
    void pasteRequested(const QString &text);
    void gridResized(int cols, int rows);
    // Shift+PgUp or the wheel turned up: the user wants the lines that left the screen.
    void historyRequested();
    void focusChanged(bool in);

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    // Text an input method composed goes as typed text; its box opens at the cursor.
    void inputMethodEvent(QInputMethodEvent *event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void measureFont();
    void paintFrame();
    void copySelection();
    bool isSelected(int row, int col) const;
    int rowTop(int row) const { return MARGIN + row * _cellHeight; }

    static constexpr int MARGIN = 3;
    TerminalControl &_control;
    QTimer _frame; // the next paint of what changed
    QFont _plain;  // the widget's font and its bold, spaced to the cells
    QFont _bold;
    int _cellWidth = 8;
    int _cellHeight = 16;
    int _ascent = 12;
    bool _selecting = false;
    QPoint _selectFrom{-1, -1}; // (col, row) of a selection's two ends; from == to: none
    QPoint _selectTo{-1, -1};
};
