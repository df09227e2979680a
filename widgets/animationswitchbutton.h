// widgets/animationswitchbutton.h — the open switch: a capsule with a knob that slides in 90 ms.
// On: blue, knob at the left. Off: grey, knob at the right. A left press flips it; so does a click
// from the keyboard (space) or a screen reader's press, which also hears its on/off state. While the
// port waits for its device to come back, the switch is off and shows an ellipsis beside its knob.
#pragma once

#include "app/theme.h"

#include <QColor>
#include <QToolButton>
#include <QVariantAnimation>

class AnimationSwitchButton : public QToolButton
{
    Q_OBJECT
public:
    explicit AnimationSwitchButton(QWidget *parent = nullptr);

    bool isChecked() const { return checked; }
    // Sets the state and slides the knob; emits nothing.
    void setChecked(bool on);
    int sliderPosition() const { return sliderX; }
    // A non-empty text marks the switch as waiting and becomes its tooltip and accessible description;
    // its accessible name stays. An empty text ends the waiting and brings the usual tooltip back.
    void setWaiting(const QString &text);
    bool isWaiting() const { return !_waitingText.isEmpty(); }

signals:
    void stateChanged(bool checked);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private slots:
    void onSliderAnimationValueChanged(const QVariant &value);

private:
    void flip();
    void announceState();
    int restPosition(bool on) const;
    void slideTo(bool on);
    void drawBg(QPainter &painter);
    void drawSlider(QPainter &painter);
    void drawEllipsis(QPainter &painter);

    bool checked = false;
    int space = 2;
    QColor bgColorOn{ThemeColor::ACTIVE};
    QColor bgColorOff{ThemeColor::SWITCH_OFF};
    QColor sliderColorOn{ThemeColor::SWITCH_KNOB};
    QColor sliderColorOff{ThemeColor::SWITCH_KNOB};
    int sliderX = -1; // unset until the first paint
    QVariantAnimation *slider_animation;
    QString _waitingText;
    QString _restingTip; // the tooltip while not waiting
};
