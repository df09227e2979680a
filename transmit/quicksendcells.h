// transmit/quicksendcells.h — the quick-send table's cells over its rows of data: an item per cell
// that gives a screen reader the row's words, and the widgets (name button, mode button, data cell
// with its file button) that the table opens for the rows in view only, taken from a pool and given
// back when their row leaves the view.
#pragma once

#include "transmit/quicksendrows.h"

#include <QHash>
#include <QObject>
#include <QStyledItemDelegate>
#include <QTableWidgetItem>
#include <QVector>

class ElidedLineEdit;
class QPushButton;

// The file button's name, and the caption of the file chooser it opens.
QString selectFileTitle();

// What a screen reader hears of a cell, read from the row when asked, so every row is found by its name
// whether it has widgets or not. It shows no text: the row's widgets are drawn over it.
class QuickSendCell : public QTableWidgetItem
{
public:
    QuickSendCell(const QVector<QuickSendRow> &rows, int row, int column);
    QVariant data(int role) const override;

private:
    const QVector<QuickSendRow> &_rows;
    int _row;
    int _column;
};

// Gives cells to the rows from `first` to the end of `rows`.
void addQuickSendCells(QTableWidget *table, const QVector<QuickSendRow> &rows, int first);

// The widgets of the rows in view: each shows the row it was last filled with, and a press on it
// reports that row.
class QuickSendRowWidgets : public QObject
{
    Q_OBJECT
public:
    // `dataCellSheet` is the data cell's own style sheet.
    QuickSendRowWidgets(const QVector<QuickSendRow> &rows, const QString &dataCellSheet, QObject *parent);

    // A widget for the column, from the pool when it holds one.
    QWidget *take(int column, QWidget *parent);
    void giveBack(QWidget *widget, int column);
    void fill(QWidget *widget, int row, int column);
    // How wide the column's widget would be for the row.
    int widthFor(int row, int column, QWidget *parent);

    static ElidedLineEdit *dataCell(QWidget *frame);
    static QPushButton *fileButton(QWidget *frame);

signals:
    void sendClicked(int row);
    void renameClicked(int row);
    void modeClicked(int row);
    void fileClicked(int row);
    void dataEdited(int row, const QString &text);

private:
    QWidget *create(int column, QWidget *parent);

    const QVector<QuickSendRow> &_rows;
    const QString _dataCellSheet;
    QVector<QWidget *> _spare[3];     // by column
    QHash<const QWidget *, int> _row; // the row each widget in view shows
};

// Hands the view the rows' widgets as its editors, always open for the rows in view (the table opens
// and closes them), and leaves the keys to the widgets, as widgets placed in the cells have them.
class QuickSendDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    QuickSendDelegate(QuickSendRowWidgets *widgets, QObject *parent);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void destroyEditor(QWidget *editor, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    // The widgets write their edits into the rows themselves.
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

protected:
    // Tab, Enter and Escape do in a row's widgets what they do in any widget in a cell; an editor's
    // commit-and-close would take the focus from them.
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    QuickSendRowWidgets *_widgets;
};
