// widgets/animationswitchbutton.cpp — the open switch.
#include "widgets/animationswitchbutton.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace
{

// The switch keeps its state outside QAbstractButton's checkable machinery, so a screen reader is
// told it by hand: a toggle button, checked while on, pressed by its default action.
class SwitchAccessible : public QAccessibleWidget
{
public:
    explicit SwitchAccessible(AnimationSwitchButton *button) : QAccessibleWidget(button, QAccessible::Button)
    {
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = true;
        const auto *button = static_cast<AnimationSwitchButton *>(widget());
        state.checked = button->isChecked();
        state.busy = button->isWaiting();
        return state;
    }
    QStringList actionNames() const override
    {
        return QStringList(pressAction()) + QAccessibleWidget::actionNames();
    }
    void doAction(const QString &action) override
    {
        if (action == pressAction())
            static_cast<AnimationSwitchButton *>(widget())->click();
        else
            QAccessibleWidget::doAction(action);
    }
};

QAccessibleInterface *switchAccessible(const QString &, QObject *object)
{
    if (auto *button = qobject_cast<AnimationSwitchButton *>(object))
        return new SwitchAccessible(button);
    return nullptr;
}

} // namespace

AnimationSwitchButton::AnimationSwitchButton(QWidget *parent)
    : QToolButton(parent), slider_animation(new QVariantAnimation(this))
{
    QAccessible::installFactory(switchAccessible); // once: a factory already installed is not added again
    slider_animation->setDuration(90);
    connect(slider_animation, &QVariantAnimation::valueChanged, this,
            &AnimationSwitchButton::onSliderAnimationValueChanged);
    // The mouse flips the switch on press and never clicks it; a click comes from the keyboard or a
    // screen reader.
    connect(this, &QAbstractButton::clicked, this, &AnimationSwitchButton::flip);
}

void AnimationSwitchButton::setChecked(bool on)
{
    const bool changed = on != checked;
    checked = on;
    slideTo(on);
    if (changed)
        announceState();
}

void AnimationSwitchButton::setWaiting(const QString &text)
{
    if (text == _waitingText)
        return;
    if (!isWaiting())
        _restingTip = toolTip();
    _waitingText = text;
    setToolTip(isWaiting() ? text : _restingTip);
    setAccessibleDescription(text);
    QAccessible::State changed;
    changed.busy = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
    update();
}

void AnimationSwitchButton::flip()
{
    checked = !checked;
    slideTo(checked);
    announceState();
    emit stateChanged(checked);
}

void AnimationSwitchButton::announceState()
{
    QAccessible::State changed;
    changed.checked = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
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
    if (event->button() == Qt::LeftButton)
        flip();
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
    if (isWaiting() && !checked)
        drawEllipsis(painter);
    if (hasFocus()) { // reached from the keyboard: show where space will act
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        const qreal radius = (height() - 1) / 2.0;
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    }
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

// Three dots in the free end of the capsule, where the knob would rest when on.
void AnimationSwitchButton::drawEllipsis(QPainter &painter)
{
    const qreal free = width() - height();
    const qreal dot = std::max<qreal>(2, height() / 8.0);
    const qreal step = dot * 1.75;
    const qreal left = free / 2.0 + space - step - dot / 2.0;
    painter.setPen(Qt::NoPen);
    painter.setBrush(sliderColorOff);
    for (int i = 0; i < 3; ++i)
        painter.drawEllipse(QRectF(left + i * step, (height() - dot) / 2.0, dot, dot));
}
