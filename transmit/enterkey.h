// transmit/enterkey.h — Enter in the send pane's text, which sends it while "Enter sends" is on.
#pragma once

#include <QObject>

class QTextEdit;
class SendPane;

class EnterKey : public QObject
{
    Q_OBJECT
public:
    // Watches the pane's keys; owned by the pane. The state says what Enter does.
    EnterKey(QTextEdit *pane, const SendPane &state);

signals:
    void line();    // a line sent, the pane emptied for the next
    void pressed(); // as a press of the Send button

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QTextEdit *_pane;
    const SendPane &_state;
};
