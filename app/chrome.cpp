// app/chrome.cpp — the frameless window's own title buttons, dragging, edge resizing, always-on-top
// and centring on the primary screen.
#include "app/chromegeometry.h"
#include "app/mainwindow.h"
#include "app/theme.h"
#include "app/tooltipname.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>

namespace
{

// Mouse handlers turn each event into screen coordinates and pass it to _chrome, which decides
// what the pointer means; the window then only applies the cursor, position or rectangle it gets
// back. The title buttons are children placed by hand, without a layout: createTitleButtons makes
// them once and resizeEvent places them again for every new width. The maximize button's look does
// not follow the window state by itself, so code that changes the state also calls
// setMaximizeButton.
QPoint globalPoint(const QMouseEvent *event)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    return event->globalPosition().toPoint();
#else
    return event->globalPos();
#endif
}

// Where each title button sits: x counted back from the window's right edge, so the buttons follow
// the width; the three window buttons fill the 34-pixel strip and end flush with the right edge.
struct TitleButtonPlace {
    QPushButton *button;
    int fromRight;
    int y;
    int width;
    int height;
};

// Fills the four slots in one pass, so a percent sign inside an argument is not taken for a slot.
// The hover image serves the pressed state too; only the background differs there. The focus ring
// is appended after the filling, so its text is left as it is.
QString imageButtonLook(const QString &image, const QString &hoverImage, const QString &hover,
                        const QString &pressed)
{
    return QStringLiteral("QPushButton{background-color:transparent;border:none;image:url(%1);}"
                          "QPushButton:hover{background-color:%3;image:url(%2);}"
                          "QPushButton:pressed{background-color:%4;image:url(%2);}")
               .arg(image, hoverImage, hover, pressed) +
           focusRing();
}

// The button becomes a child of parent, which deletes it. It has no position or size of its own
// until placeTitleButtons runs.
QPushButton *titleButton(QWidget *parent, const char *name, const QString &look)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::TabFocus); // a click leaves the focus, and its ring, where it was
    button->setStyleSheet(look);
    return button;
}

} // namespace

// Reads menuMoreSettings and actionExit, so both must be set before this runs. btnExit is made
// last on purpose of order: resizeEvent takes it as the sign that all five buttons exist.
void MainWindow::createTitleButtons()
{
    btnMenu =
        titleButton(this, "btnMenu",
                    QStringLiteral("QPushButton{background-color:transparent;border:none;border-radius:6px;}"
                                   "QPushButton:hover{background-color:%1;}"
                                   "QPushButton:pressed{background-color:%2;}"
                                   "QPushButton::menu-indicator{image:none;width:0px;}")
                            .arg(QLatin1String(ThemeColor::HOVER), QLatin1String(ThemeColor::PRESSED)) +
                        focusRing());
    btnMenu->setIcon(QIcon(QStringLiteral(":/menu.png")));
    btnMenu->setIconSize(QSize(24, 24));
    setTip(btnMenu, QStringLiteral("More Settings..."));
    // The button opens the menu itself, so no clicked handler is connected. setMenu does not take
    // ownership; the destructor deletes the menu.
    btnMenu->setMenu(menuMoreSettings);

    // Starts in the off look, matching _chrome, where always-on-top begins as false; onAlwaysOnTop
    // swaps the style from then on.
    btnPin = titleButton(this, "btnPin",
                         toggleLook(QStringLiteral("transparent"), QLatin1String(ThemeColor::HOVER)));
    btnPin->setIcon(QIcon(QStringLiteral(":/pin.png")));
    btnPin->setIconSize(QSize(24, 24));
    setTip(btnPin, QStringLiteral("Always On Top"));
    connect(btnPin, &QPushButton::clicked, this, &MainWindow::onAlwaysOnTop);

    btnMin = titleButton(
        this, "btnMin",
        imageButtonLook(QStringLiteral(":/minimize2_inactive.png"), QStringLiteral(":/minimize2_active.png"),
                        QLatin1String(ThemeColor::HOVER), QLatin1String(ThemeColor::PRESSED)));
    // The three window buttons show only images and have no tooltip; a screen reader says what they do.
    btnMin->setAccessibleName(QStringLiteral("Minimize"));
    connect(btnMin, &QPushButton::clicked, this, &MainWindow::onMinimize);

    // Made without a look because setMaximizeButton sets both the style and the accessible name,
    // and needs btnMax to be assigned first.
    btnMax = titleButton(this, "btnMax", QString());
    setMaximizeButton(QStringLiteral("maximize"));
    connect(btnMax, &QPushButton::clicked, this, &MainWindow::onMaximize);

    btnExit = titleButton(
        this, "btnExit",
        imageButtonLook(QStringLiteral(":/close2_inactive.png"), QStringLiteral(":/close2_active.png"),
                        QLatin1String(ThemeColor::CLOSE_HOVER), QLatin1String(ThemeColor::CLOSE_PRESSED)));
    btnExit->setAccessibleName(actionExit->text());
    connect(btnExit, &QPushButton::clicked, this, &MainWindow::onExit);
    placeTitleButtons();
}

void MainWindow::placeTitleButtons()
{
    // In a window 800 pixels wide, btnExit starts at x = 760 and covers columns 760 to 799; btnMax
    // starts at 720, btnMin at 680, btnPin at 640 and btnMenu at 600.
    const TitleButtonPlace places[] = {
        {btnMenu, 200, 4, 26, 26}, {btnPin, 160, 4, 26, 26}, {btnMin, 120, 0, 40, 34},
        {btnMax, 80, 0, 40, 34},   {btnExit, 40, 0, 40, 34},
    };
    const int w = width();
    for (const TitleButtonPlace &place : places)
        place.button->setGeometry(w - place.fromRight, place.y, place.width, place.height);
}

// The style names what the next click will do, not the present state: "maximize" while the window
// is normal, "restore" while it is maximized. Other strings change nothing, and neither does a
// call made before the button exists.
void MainWindow::setMaximizeButton(const QString &style)
{
    if (!btnMax)
        return;
    if (style == QLatin1String("maximize")) {
        btnMax->setStyleSheet(imageButtonLook(
            QStringLiteral(":/maximize2_inactive.png"), QStringLiteral(":/maximize2_active.png"),
            QLatin1String(ThemeColor::HOVER), QLatin1String(ThemeColor::PRESSED)));
        btnMax->setAccessibleName(QStringLiteral("Maximize"));
    } else if (style == QLatin1String("restore")) {
        btnMax->setStyleSheet(imageButtonLook(
            QStringLiteral(":/restore2_inactive.png"), QStringLiteral(":/restore2_active.png"),
            QLatin1String(ThemeColor::HOVER), QLatin1String(ThemeColor::PRESSED)));
        btnMax->setAccessibleName(QStringLiteral("Restore"));
    }
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // A resize event that arrives before the buttons are made is passed over; placeTitleButtons
    // would otherwise use null pointers.
    if (btnExit)
        placeTitleButtons();
}

void MainWindow::onMinimize()
{
    showMinimized();
}

// Hides QWidget's method of the same name, which is not virtual. The comparison is for equality,
// not for one bit, so a window that is maximized and minimized at once counts as not maximized.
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

// The press carries no band: ChromeControl uses the one found by the last move, which is why
// setupFlatUi turns mouse tracking on. pos() is kept for move() and geometry() for setGeometry(),
// the calls that later apply the result.
void MainWindow::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        _chrome.pressed(globalPoint(event), pos(), geometry());
    event->accept();
}

void MainWindow::mouseMoveEvent(QMouseEvent *event)
{
    // A maximized window is neither dragged nor resized, so its moves do not reach _chrome.
    if (!isMaximized()) {
        // Equality means the left button alone: while another button is held too, the step holds
        // no position or geometry and the window stays put.
        const ChromeMove step = _chrome.moved(event->pos(), size(), globalPoint(event),
                                              event->buttons() == Qt::LeftButton, minimumSize());
        // An empty cursor means keep the present one, as during a resize, when the pointer may run
        // off the band.
        if (step.cursor)
            setCursor(*step.cursor);
        if (step.position)
            move(*step.position);
        else if (step.geometry)
            setGeometry(*step.geometry);
    }
    event->accept();
}

// Whichever button comes up ends the drag or resize.
void MainWindow::mouseReleaseEvent(QMouseEvent *event)
{
    _chrome.released();
    event->accept();
}

void MainWindow::onAlwaysOnTop()
{
    // The state flips first, so the flag and the button's look below both use the new value.
    const bool onTop = _chrome.toggleAlwaysOnTop();
    setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    btnPin->setStyleSheet(
        toggleLook(onTop ? QLatin1String(ThemeColor::TOGGLE_ON) : QLatin1String("transparent"),
                   QLatin1String(ThemeColor::HOVER)));
#ifndef Q_OS_WIN
    // The desktop only applies the changed hint to a new native window.
    destroy();
    create();
#endif
    // Changing a window flag hides the window, so it must be shown again.
    show();
}

void MainWindow::moveScreenCenter()
{
    const QSize screen = QApplication::primaryScreen()->geometry().size();
    // defaultStyleWidget must exist by now, so the constructor makes it before calling this. An
    // 800 by 600 frame on a 1920 by 1080 screen goes to (560, 240).
    for (QWidget *w : {static_cast<QWidget *>(this), defaultStyleWidget}) {
        const QSize frame = w->frameGeometry().size();
        w->setGeometry(QRect(centredPosition(screen, frame), frame));
    }
}
