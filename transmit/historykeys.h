// transmit/historykeys.h — Ctrl+Up and Ctrl+Down in the send pane, which walk its history.
#pragma once

#include <QObject>

class QWidget;

class HistoryKeys : public QObject
{
    Q_OBJECT
public:
    // Watches the pane's keys; owned by the pane.
    explicit HistoryKeys(QWidget *pane);

signals:
    void back();
    void forward();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
