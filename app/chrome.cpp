// app/chrome.cpp — the frameless window's own title buttons, dragging, edge resizing, always-on-top
// and centring on the primary screen.
#include "app/chrome.h"
#include "app/mainwindow.h"
#include "app/tooltipname.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>

#include <cmath>

namespace
{

enum Area { None = 0, Top = 1, Bottom = 2, Left = 4, Right = 8 };

QString imageButtonLook(const QString &image, const QString &hoverImage, const QString &hover,
                        const QString &pressed)
{
    return QStringLiteral("QPushButton{background-color:transparent;border:none;image:url(%1);}"
                          "QPushButton:hover{background-color:%3;image:url(%2);}"
                          "QPushButton:pressed{background-color:%4;image:url(%2);}")
        .arg(image, hoverImage, hover, pressed);
}

QPushButton *titleButton(QWidget *parent, const QRect &geometry, const QString &look)
{
    auto *button = new QPushButton(parent);
    button->setGeometry(geometry);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(look);
    return button;
}

} // namespace

void MainWindow::createTitleButtons()
{
    const int w = width();
    btnMenu =
        titleButton(this, QRect(w - 200, 4, 26, 26),
                    QStringLiteral("QPushButton{background-color:transparent;border:none;border-radius:6px;}"
                                   "QPushButton:hover{background-color:#51c0d1;}"
                                   "QPushButton:pressed{background-color:#b8e5f1;}"
                                   "QPushButton::menu-indicator{image:none;width:0px;}"));
    btnMenu->setIcon(QIcon(QStringLiteral(":/menu.png")));
    btnMenu->setIconSize(QSize(24, 24));
    setTip(btnMenu, QStringLiteral("More Settings..."));
    btnMenu->setMenu(menuMoreSettings);

    btnPin = titleButton(this, QRect(w - 160, 4, 26, 26),
                         toggleLook(QStringLiteral("transparent"), QStringLiteral("#51c0d1")));
    btnPin->setIcon(QIcon(QStringLiteral(":/pin.png")));
    btnPin->setIconSize(QSize(24, 24));
    setTip(btnPin, QStringLiteral("Always On Top"));
    connect(btnPin, &QPushButton::clicked, this, &MainWindow::onAlwaysOnTop);

    btnMin = titleButton(this, QRect(w - 120, 0, 40, 34),
                         imageButtonLook(QStringLiteral(":/minimize2_inactive.png"),
                                         QStringLiteral(":/minimize2_active.png"), QStringLiteral("#51c0d1"),
                                         QStringLiteral("#b8e5f1")));
    // The three window buttons show only images and have no tooltip; a screen reader says what they do.
    btnMin->setAccessibleName(QStringLiteral("Minimize"));
    connect(btnMin, &QPushButton::clicked, this, &MainWindow::onMinimize);

    btnMax = titleButton(this, QRect(w - 80, 0, 40, 34), QString());
    setMaximizeButton(QStringLiteral("maximize"));
    connect(btnMax, &QPushButton::clicked, this, &MainWindow::onMaximize);

    btnExit = titleButton(this, QRect(w - 40, 0, 40, 34),
                          imageButtonLook(QStringLiteral(":/close2_inactive.png"),
                                          QStringLiteral(":/close2_active.png"), QStringLiteral("#ea5e00"),
                                          QStringLiteral("#994005")));
    btnExit->setAccessibleName(actionExit->text());
    connect(btnExit, &QPushButton::clicked, this, &MainWindow::onExit);
}

void MainWindow::setMaximizeButton(const QString &style)
{
    if (!btnMax)
        return;
    if (style == QLatin1String("maximize")) {
        btnMax->setStyleSheet(imageButtonLook(QStringLiteral(":/maximize2_inactive.png"),
                                              QStringLiteral(":/maximize2_active.png"),
                                              QStringLiteral("#51c0d1"), QStringLiteral("#b8e5f1")));
        btnMax->setAccessibleName(QStringLiteral("Maximize"));
    } else if (style == QLatin1String("restore")) {
        btnMax->setStyleSheet(imageButtonLook(QStringLiteral(":/restore2_inactive.png"),
                                              QStringLiteral(":/restore2_active.png"),
                                              QStringLiteral("#51c0d1"), QStringLiteral("#b8e5f1")));
        btnMax->setAccessibleName(QStringLiteral("Restore"));
    }
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    if (!btnExit)
        return;
    const int w = width();
    btnMenu->move(w - 200, 4);
    btnPin->move(w - 160, 4);
    btnMin->move(w - 120, 0);
    btnMax->move(w - 80, 0);
    btnExit->move(w - 40, 0);
}

void MainWindow::onMinimize()
{
    showMinimized();
}

bool MainWindow::isMaximized() const
{
    return windowState() == Qt::WindowMaximized;
}

void MainWindow::onMaximize()
{
    if (isMaximized()) {
        showNormal();
        setMaximizeButton(QStringLiteral("maximize"));
    } else {
        showMaximized();
        setMaximizeButton(QStringLiteral("restore"));
    }
}

void MainWindow::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        if (_resizeArea == None) {
            _isDragging = true;
            _dragPos = event->globalPos() - pos();
        } else if (!_isResizing) {
            _isResizing = true;
            _resizePos = event->globalPos();
            _resizeRect = geometry();
        }
    }
    event->accept();
}

void MainWindow::mouseMoveEvent(QMouseEvent *event)
{
    if (!isMaximized() && !_isResizing) {
        const QPoint p = event->pos();
        int area = None;
        if (p.y() < 4)
            area += Top;
        else if (p.y() > height() - 5)
            area += Bottom;
        if (p.x() < 5)
            area += Left;
        else if (p.x() > width() - 5)
            area += Right;
        switch (area) {
        case Top:
        case Bottom:
            setCursor(Qt::SizeVerCursor);
            break;
        case Left:
        case Right:
            setCursor(Qt::SizeHorCursor);
            break;
        case Top + Left:
        case Bottom + Right:
            setCursor(Qt::SizeFDiagCursor);
            break;
        case Top + Right:
        case Bottom + Left:
            setCursor(Qt::SizeBDiagCursor);
            break;
        default:
            setCursor(Qt::ArrowCursor);
        }
        _resizeArea = area;
    }
    if (!isMaximized() && event->buttons() == Qt::LeftButton) {
        if (_isDragging) {
            move(event->globalPos() - _dragPos);
        } else if (_isResizing) {
            QRect r = _resizeRect;
            const QPoint d = event->globalPos() - _resizePos;
            switch (_resizeArea) {
            case Top:
                r.setTop(r.top() + d.y());
                break;
            case Bottom:
                r.setBottom(r.bottom() + d.y());
                break;
            case Left:
                r.setLeft(r.left() + d.x());
                break;
            case Right:
                r.setRight(r.right() + d.x());
                break;
            case Top + Left:
                r.setTopLeft(r.topLeft() + d);
                break;
            case Bottom + Right:
                r.setBottomRight(r.bottomRight() + d);
                break;
            case Top + Right:
                r.setTopRight(r.topRight() + d);
                break;
            case Bottom + Left:
                r.setBottomLeft(r.bottomLeft() + d);
                break;
            }
            if (_resizeArea != None)
                setGeometry(r);
        }
    }
    event->accept();
}

void MainWindow::mouseReleaseEvent(QMouseEvent *event)
{
    _isDragging = false;
    _isResizing = false;
    event->accept();
}

void MainWindow::onAlwaysOnTop()
{
    _is_always_on_top = !_is_always_on_top;
    setWindowFlag(Qt::WindowStaysOnTopHint, _is_always_on_top);
    btnPin->setStyleSheet(
        toggleLook(_is_always_on_top ? QStringLiteral("#3a9ecc") : QStringLiteral("transparent"),
                   QStringLiteral("#51c0d1")));
#ifndef Q_OS_WIN
    // The desktop only applies the changed hint to a new native window.
    destroy();
    create();
#endif
    show();
}

QPoint centredPosition(const QSize &screen, const QSize &frame)
{
    return QPoint(static_cast<int>(std::floor((screen.width() - frame.width()) / 2.0)),
                  static_cast<int>(std::floor((screen.height() - frame.height()) / 2.0)));
}

void MainWindow::moveScreenCenter()
{
    const QSize screen = QApplication::primaryScreen()->geometry().size();
    for (QWidget *w : {static_cast<QWidget *>(this), defaultStyleWidget}) {
        const QSize frame = w->frameGeometry().size();
        w->setGeometry(QRect(centredPosition(screen, frame), frame));
    }
}
