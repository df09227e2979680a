// widgets/sendprogress.h — how far a long send has gone, with a button that cancels it. It floats over
// the window next to the control that started the send.
#pragma once

#include <QFrame>

class QLabel;
class QProgressBar;
class QPushButton;

class SendProgress : public QFrame
{
    Q_OBJECT
public:
    explicit SendProgress(QWidget *parent);

    void setProgress(qint64 sent, qint64 total);
    // Its own text instead of "Sending …"; a total below zero (not known) shows a busy bar.
    void setProgress(const QString &text, qint64 done, qint64 total);
    // The names a screen reader says for the bar and the button.
    void setAccessibleNames(const QString &progress, const QString &cancel);
    // Shows it over the window, just above `origin` (below when there is no room above).
    void showBeside(const QWidget *origin);
    QString text() const;

signals:
    void cancelRequested();

private:
    QLabel *_label;
    QProgressBar *_bar;
    QPushButton *_cancel;
};

// "Sending 81,920 of 200,000 bytes"
QString sendProgressText(qint64 sent, qint64 total);
