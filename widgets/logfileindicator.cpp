// widgets/logfileindicator.cpp — the top bar's sign that the log goes to a file.
#include "widgets/logfileindicator.h"

#include "app/theme.h"
#include "app/tooltipname.h"

#include <QEvent>
#include <QFileInfo>
#include <QPainter>

namespace
{

const int GAP = 8;              // from the anchor
const int DOT = 8;              // the dot's diameter
const int DOT_LEFT = 7;         // the dot's left edge inside the frame
const int NAME_MAX_WIDTH = 140; // a long name is elided in the middle; the tooltip has it whole

} // namespace

QString logFileTip(const QString &path)
{
    return QStringLiteral("Logging to file: %1").arg(path);
}

LogFileIndicator::LogFileIndicator(QWidget *anchor, QWidget *parent) : QLabel(parent), _anchor(anchor)
{
    // The frame of the counters beside it; the padding leaves room for the dot.
    setStyleSheet(QStringLiteral("QLabel{background-color:transparent;border:1px solid %1;"
                                 "border-radius:6px;font-size:10pt;padding:0px 7px 2px 20px;}")
                      .arg(QLatin1String(ThemeColor::TOGGLE_ON)));
    setTextFormat(Qt::PlainText);
    _anchor->installEventFilter(this);
    hide();
}

void LogFileIndicator::showFile(const QString &path)
{
    if (path.isEmpty()) {
        hide();
        setTip(this, QString());
        return;
    }
    ensurePolished(); // the style sheet's font measures the name
    setText(fontMetrics().elidedText(QFileInfo(path).fileName(), Qt::ElideMiddle, NAME_MAX_WIDTH));
    setTip(this, logFileTip(path));
    follow();
    show();
}

bool LogFileIndicator::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _anchor && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        follow();
    return QLabel::eventFilter(watched, event);
}

void LogFileIndicator::follow()
{
    const QRect anchor = _anchor->geometry();
    setGeometry(anchor.right() + 1 + GAP, anchor.y(), sizeHint().width(), anchor.height());
}

void LogFileIndicator::paintEvent(QPaintEvent *event)
{
    QLabel::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(ThemeColor::CLOSE_HOVER));
    painter.drawEllipse(QRectF(DOT_LEFT, (height() - DOT) / 2.0, DOT, DOT));
}
