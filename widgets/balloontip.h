// widgets/balloontip.h — a speech-balloon popup whose arrow points at a screen point. One at a time.
#pragma once

#include <QMargins>
#include <QPainterPath>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

class BalloonTip : public QWidget
{
    Q_OBJECT
public:
    // How long the program's balloons stay, in milliseconds, unless a click closes them first.
    static constexpr int SHOWN_MS = 5000;
    static void showBalloon(const QString &title, const QString &msg, const QPoint &pos,
                            int timeout = SHOWN_MS);
    static void hideBalloon();
    static bool isBalloonVisible();
    // The live balloon, for tests; nullptr when none.
    static BalloonTip *current();

    // Where a balloon goes, worked out from its size hint without the arrow: the arrow's side,
    // the contents margins that make room for it, the balloon's resulting size and top-left
    // corner, and its outline (body and arrow) in widget coordinates.
    struct Placement {
        bool arrowAtTop;
        bool arrowAtLeft;
        QMargins margins;
        QSize size;
        QPoint topLeft;
        QPainterPath outline;
    };
    static Placement placement(const QPoint &pos, const QSize &sizeHint, const QRect &available);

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
