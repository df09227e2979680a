// widgets/plotview.h — the plot's pane: the frame the plot's controller works out for the pane's width,
// painted with its axes, grid and legend. The wheel zooms, a drag pans, Home follows; keys do the same
// for the keyboard (Left and Right pan, + and - zoom, Space pauses). It reports what the user does; the
// window decides.
#pragma once

#include <QImage>
#include <QWidget>

class PlotControl;

class PlotView : public QWidget
{
    Q_OBJECT
public:
    explicit PlotView(QWidget *parent = nullptr);
    // What the pane draws; it holds no state of its own.
    void setControl(const PlotControl *control);
    // The picture as it is on screen.
    QImage picture();

signals:
    void zoomRequested(double at, double factor); // at: 0 the plot's left edge, 1 its right
    void panRequested(double fraction);           // of the plot's width; positive: to later data
    void followRequested();
    void pauseToggleRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QRect plotArea() const;

    const PlotControl *_control = nullptr;
    QImage _layer;   // the column traces, kept for the next paint's room
    int _dragX = -1; // where a drag last was; -1 while none
};
