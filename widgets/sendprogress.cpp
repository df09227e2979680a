// widgets/sendprogress.cpp — how far a long send has gone, with a button that cancels it.
#include "widgets/sendprogress.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>

// Words a send's byte counts and shows them in a strip with a bar and a Cancel button. The strip
// starts hidden, and setProgress only fills in the label and bar, so nothing is seen until
// showBeside places it. The setProgress that takes a text does the work for both. A click on
// Cancel is only passed on as cancelRequested; the strip neither stops the send nor hides itself.
QString sendProgressText(qint64 sent, qint64 total)
{
    const QLocale numbers(QLocale::English);
    return QStringLiteral("Sending %1 of %2 bytes").arg(numbers.toString(sent), numbers.toString(total));
}

SendProgress::SendProgress(QWidget *parent)
    : QFrame(parent), _label(new QLabel(this)), _bar(new QProgressBar(this)),
      _cancel(new QPushButton(QStringLiteral("Cancel"), this))
{
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    setAccessibleName(QStringLiteral("Send progress"));
    _bar->setTextVisible(false);
    _bar->setAccessibleName(QStringLiteral("Send progress"));
    _cancel->setAccessibleName(QStringLiteral("Cancel send"));
    _cancel->setCursor(Qt::PointingHandCursor);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 3, 3, 3);
    layout->addWidget(_label);
    layout->addWidget(_bar, 1);
    layout->addWidget(_cancel);
    connect(_cancel, &QPushButton::clicked, this, &SendProgress::cancelRequested);
    // Without an explicit hide, a child widget would appear as soon as its parent is shown.
    hide();
}

void SendProgress::setProgress(qint64 sent, qint64 total)
{
    setProgress(sendProgressText(sent, total), sent, total);
}

void SendProgress::setProgress(const QString &text, qint64 done, qint64 total)
{
    _label->setText(text);
    // The bar counts in thousandths, so sizes past an int's range still fit.
    _bar->setRange(0, total < 0 ? 0 : 1000);
    // 81920 of 200000 gives 409, rounded down; a total of 0 skips the division and leaves the bar
    // empty.
    _bar->setValue(total > 0 ? int(done * 1000 / total) : 0);
}

void SendProgress::setAccessibleNames(const QString &progress, const QString &cancel)
{
    setAccessibleName(progress);
    _bar->setAccessibleName(progress);
    _cancel->setAccessibleName(cancel);
}

void SendProgress::showBeside(const QWidget *origin)
{
    QWidget *window = parentWidget();
    resize(qMax(sizeHint().width(), 320), sizeHint().height());
    QPoint at = window->mapFromGlobal(origin->mapToGlobal(QPoint(0, 0))); // a floating dock too
    at.setY(at.y() >= height() ? at.y() - height() : at.y() + origin->height());
    // The inner qMax keeps the upper bound from falling below 0 when the window is narrower than
    // the strip, which then starts at the left edge.
    at.setX(qBound(0, at.x(), qMax(0, window->width() - width())));
    move(at);
    raise();
    show();
}

QString SendProgress::text() const
{
    return _label->text();
}
