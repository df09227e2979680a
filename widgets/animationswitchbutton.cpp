// widgets/animationswitchbutton.cpp — the open switch.
#include "widgets/animationswitchbutton.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

AnimationSwitchButton::AnimationSwitchButton(QWidget *parent)
    : QToolButton(parent), slider_animation(new QVariantAnimation(this))
{
    slider_animation->setDuration(90);
    connect(slider_animation, &QVariantAnimation::valueChanged, this,
            &AnimationSwitchButton::onSliderAnimationValueChanged);
}

void AnimationSwitchButton::setChecked(bool on)
{
    checked = on;
    slideTo(on);
}

int AnimationSwitchButton::restPosition(bool on) const
{
    return on ? 0 : width() - height();
}

void AnimationSwitchButton::slideTo(bool on)
{
    // A slide still running would ignore start(): stop it so the knob turns where it is.
    slider_animation->stop();
    if (sliderX == -1)
        return; // never painted: the first paint puts the knob at its rest position
    slider_animation->setStartValue(sliderX);
    slider_animation->setEndValue(restPosition(on));
    slider_animation->start();
}

void AnimationSwitchButton::mousePressEvent(QMouseEvent *event)
{
    // The switch keeps its own state; the base button's press and click logic is bypassed,
    // and no press reaches the window's drag handling.
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    checked = !checked;
    slideTo(checked);
    emit stateChanged(checked);
}

void AnimationSwitchButton::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
}

void AnimationSwitchButton::onSliderAnimationValueChanged(const QVariant &value)
{
    if (!value.isValid())
        return;
    sliderX = value.toInt();
    update();
}

void AnimationSwitchButton::paintEvent(QPaintEvent *)
{
    if (sliderX == -1)
        sliderX = restPosition(checked);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    drawBg(painter);
    drawSlider(painter);
}

void AnimationSwitchButton::drawBg(QPainter &painter)
{
    const int d = std::min(width(), height());
    QPainterPath left, right, middle;
    left.addEllipse(0, 0, d, d);
    right.addEllipse(width() - d, 0, d, d);
    middle.addRect(d / 2, 0, width() - d, height());
    painter.setPen(Qt::NoPen);
    painter.setBrush(checked ? bgColorOn : bgColorOff);
    painter.drawPath(left.united(right).united(middle));
}

void AnimationSwitchButton::drawSlider(QPainter &painter)
{
    const int d = std::min(width(), height());
    painter.setPen(Qt::NoPen);
    painter.setBrush(checked ? sliderColorOn : sliderColorOff);
    painter.drawEllipse(sliderX + space, space, d - 2 * space, d - 2 * space);
}
