// widgets/balloontip.h — a speech-balloon popup whose arrow points at a screen point. One at a time.
#pragma once

#include <QPixmap>
#include <QPoint>
#include <QString>
#include <QWidget>

class BalloonTip : public QWidget
{
    Q_OBJECT
public:
    static void showBalloon(const QString &title, const QString &msg, const QPoint &pos, int timeout);
    static void hideBalloon();
    static bool isBalloonVisible();
    // The live balloon, for tests; nullptr when none.
    static BalloonTip *current();

protected:
    void paintEvent(QPaintEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    BalloonTip(const QString &title, const QString &msg);
    void balloon(const QPoint &pos, int msecs);

    QPixmap pixmap;
    int timerId = -1;
};
