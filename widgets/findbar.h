// widgets/findbar.h — the bar that finds a text in the log: the text, previous and next, "Match case",
// the "n of m" counter and a close button. Enter asks for the next match, Shift+Enter for the previous
// one, Escape closes the bar. It only asks; the window searches.
#pragma once

#include <QFrame>

class QCheckBox;
class QLabel;
class QLineEdit;
class QToolButton;

class FindBar : public QFrame
{
    Q_OBJECT
public:
    explicit FindBar(QWidget *parent);

    QString text() const;
    bool matchCase() const;
    // Shows the bar with the text field focused and its text selected.
    void open();
    // The counter, and whether the text field shows that nothing matches.
    void setCounter(const QString &counter, bool nothingFound);

    QLineEdit *textField() const { return _text; }
    QToolButton *previousButton() const { return _previous; }
    QToolButton *nextButton() const { return _next; }
    QCheckBox *matchCaseBox() const { return _matchCase; }
    QLabel *counter() const { return _counter; }
    QToolButton *closeButton() const { return _close; }

signals:
    void queryChanged();
    void nextRequested();
    void previousRequested();
    void closeRequested();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QLineEdit *_text;
    QToolButton *_previous;
    QToolButton *_next;
    QCheckBox *_matchCase;
    QLabel *_counter;
    QToolButton *_close;
};
