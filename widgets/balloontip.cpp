// widgets/balloontip.cpp — the notice balloon: one at a time, placed so its arrow touches a point.
#include "widgets/balloontip.h"

#include "app/theme.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QBitmap>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTimerEvent>

#include <algorithm>

namespace
{

// The one balloon. A balloon deletes itself on close, so the slot must notice that by itself.
QPointer<BalloonTip> theSolitaryBalloonTip;

const int border = 1; // outline width
const int ah = 18;    // arrow height
const int ao = 18;    // arrow offset from the body's side
const int aw = 18;    // arrow width

// A popup window is no child of the application's accessible object, so a screen reader cannot
// find a balloon by walking the window; it learns of it from the balloon's own events. An alert
// named by its title and described by its message is what screen readers announce when it shows.
QAccessibleInterface *balloonAccessible(const QString &className, QObject *object)
{
    if (className == QLatin1String("BalloonTip") && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::AlertMessage);
    return nullptr;
}

// The words the label shows, without the markup of a text that it shows as rich text.
QString shownText(const QString &text)
{
    return Qt::mightBeRichText(text) ? QTextDocumentFragment::fromHtml(text).toPlainText() : text;
}

} // namespace

BalloonTip::BalloonTip(const QString &title, const QString &msg)
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::Popup)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setMouseTracking(true);
    QAccessible::installFactory(balloonAccessible); // once: a factory already installed is not added again
    setAccessibleName(shownText(title));
    setAccessibleDescription(shownText(msg));

    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(ThemeColor::POPUP));
    pal.setColor(QPalette::WindowText, QColor(ThemeColor::TEXT));
    setPalette(pal);

    auto *titleLabel = new QLabel(title, this);
    titleLabel->setTextFormat(Qt::AutoText);
    QFont titleFont = titleLabel->font();
#ifdef Q_OS_WIN
    titleFont.setFamily(themeFamily(QStringLiteral("Microsoft YaHei UI")));
    titleFont.setPointSize(9);
#endif
    titleFont.setBold(true);
    titleLabel->setFont(titleFont);

    auto *msgLabel = new QLabel(msg, this);
    msgLabel->setTextFormat(Qt::AutoText);
    msgLabel->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    QFont msgFont = msgLabel->font();
#ifdef Q_OS_WIN
    msgFont.setFamily(themeFamily(QStringLiteral("Microsoft YaHei UI")));
#endif
    msgFont.setPointSize(9);
    msgLabel->setFont(msgFont);
    // A long line wraps instead of running off the screen or off the reader's eye: at most about 80
    // characters, and at most half the screen, so the side of the target the balloon opens to has room.
    const int widest = std::min(80 * msgLabel->fontMetrics().averageCharWidth(),
                                QGuiApplication::primaryScreen()->availableGeometry().width() / 2);
    if (msgLabel->sizeHint().width() > widest) {
        msgLabel->setWordWrap(true);
        // Its own height too: the grid would size a wrapped label that spans its columns by another width.
        msgLabel->setFixedSize(widest, msgLabel->heightForWidth(widest));
    }

    auto *layout = new QGridLayout(this);
    layout->addWidget(titleLabel, 0, 0, 1, 2);
    layout->addWidget(msgLabel, 1, 0, 1, 3);
    layout->setContentsMargins(3, 3, 3, 3);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void BalloonTip::showBalloon(const QString &title, const QString &msg, const QPoint &pos, int timeout)
{
    hideBalloon();
    if (msg.isEmpty() && title.isEmpty())
        return;
    theSolitaryBalloonTip = new BalloonTip(title, msg);
    theSolitaryBalloonTip->balloon(pos, timeout);
}

void BalloonTip::hideBalloon()
{
    if (!theSolitaryBalloonTip)
        return;
    theSolitaryBalloonTip->hide();
    delete theSolitaryBalloonTip.data();
}

bool BalloonTip::isBalloonVisible()
{
    // A closed balloon waits hidden for its deferred deletion; it no longer counts.
    return current() != nullptr;
}

BalloonTip *BalloonTip::current()
{
    if (theSolitaryBalloonTip && theSolitaryBalloonTip->isVisible())
        return theSolitaryBalloonTip;
    return nullptr;
}

BalloonTip::Placement BalloonTip::placement(const QPoint &pos, const QSize &sizeHint, const QRect &available)
{
    Placement p;
    // Compared with the area's height and width, not its bottom and right edges.
    p.arrowAtTop = pos.y() + sizeHint.height() + ah < available.height();
    p.arrowAtLeft = pos.x() + sizeHint.width() - ao < available.width();
    p.margins = QMargins(border + 3, border + 2 + (p.arrowAtTop ? ah : 0), border + 3,
                         border + 2 + (p.arrowAtTop ? 0 : ah));
    p.size = sizeHint.grownBy(p.margins);

    const int w = p.size.width();
    const int h = p.size.height();
    const int ml = 0;
    const int mr = w - 1;
    const int mt = p.arrowAtTop ? ah : 0;
    const int mb = p.arrowAtTop ? h - 1 : h - ah - 1;

    // Clockwise from the top-left corner, the arrow inserted into the top or bottom edge.
    QPainterPath &path = p.outline;
    path.moveTo(ml, mt);
    if (p.arrowAtTop && p.arrowAtLeft) {
        path.lineTo(ml + ao, mt);
        path.lineTo(ml + ao, mt - ah);
        path.lineTo(ml + ao + aw, mt);
    } else if (p.arrowAtTop) {
        path.lineTo(mr - ao - aw, mt);
        path.lineTo(mr - ao, mt - ah);
        path.lineTo(mr - ao, mt);
    }
    path.lineTo(mr, mt);
    path.lineTo(mr, mb);
    if (!p.arrowAtTop && !p.arrowAtLeft) {
        path.lineTo(mr - ao, mb);
        path.lineTo(mr - ao, mb + ah);
        path.lineTo(mr - ao - aw, mb);
    } else if (!p.arrowAtTop) {
        path.lineTo(ao + aw, mb);
        path.lineTo(ao, mb + ah);
        path.lineTo(ao, mb);
    }
    path.lineTo(ml, mb);
    path.lineTo(ml, mt);

    const int x = p.arrowAtLeft ? std::max(pos.x() - ao, available.left() + 2)
                                : std::min(pos.x() - w + ao, available.right() - w - 2);
    const int y = p.arrowAtTop ? pos.y() : pos.y() - h;
    p.topLeft = QPoint(x, y);
    return p;
}

void BalloonTip::balloon(const QPoint &pos, int msecs)
{
    const QRect scr = QGuiApplication::primaryScreen()->availableGeometry();
    const Placement p = placement(pos, sizeHint(), scr);
    setContentsMargins(p.margins);
    updateGeometry();
    layout()->activate(); // the fixed-size layout takes the new size now, not at the next event
    move(p.topLeft);

    QBitmap bitmap(p.size);
    bitmap.fill(Qt::color0);
    QPainter maskPainter(&bitmap);
    maskPainter.setPen(QPen(Qt::color1, border));
    maskPainter.setBrush(Qt::color1);
    maskPainter.drawPath(p.outline);
    maskPainter.end();
    setMask(bitmap);

    pixmap = QPixmap(p.size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    const QColor window = palette().color(QPalette::Window);
    painter.setPen(QPen(window.darker(160), border));
    painter.setBrush(window);
    painter.drawPath(p.outline);
    painter.end();

    timerId = startTimer(msecs);
    show();
    QAccessibleEvent alert(this, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

void BalloonTip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawPixmap(rect(), pixmap);
}

void BalloonTip::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != timerId) {
        QWidget::timerEvent(event);
        return;
    }
    killTimer(timerId);
    timerId = -1;
    // A balloon the user is reading stays until clicked.
    if (!underMouse())
        close();
}

void BalloonTip::mousePressEvent(QMouseEvent *)
{
    close();
}
