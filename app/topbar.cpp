// app/topbar.cpp — the row of controls at the left of the top strip: refresh, port selector, open
// switch, configuration-bar toggle, timestamp, save log, clear, counter reset, counters and the sign
// that the log goes to a file.
#include "app/mainwindow.h"
#include "app/theme.h"
#include "app/tooltipname.h"

#include "widgets/animationswitchbutton.h"
#include "widgets/combo.h"
#include "widgets/logfileindicator.h"

#include <QLabel>
#include <QPushButton>

namespace
{

// The flat look of the top bar's buttons; `corners` selects which corners are rounded.
QString flatLook(const QString &background, const QString &radius)
{
    // The hover rule stands before the pressed one because a button held down is also under the
    // pointer: both rules match with equal weight, so the later one wins. Swapped, the pressed
    // colour would not show. `radius` is a whole declaration such as allCorners, not a number, and
    // fills %2. The four texts go in with one arg() call, before the focus ring's rules are
    // appended.
    return QStringLiteral("QPushButton{background-color:%1;border:none;%2}"
                          "QPushButton:hover{background-color:%3;}"
                          "QPushButton:pressed{background-color:%4;}")
               .arg(background, radius, QLatin1String(ThemeColor::HOVER),
                    QLatin1String(ThemeColor::PRESSED)) +
           focusRing();
}

const QString allCorners = QStringLiteral("border-radius:6px;");
// For a button whose right edge touches the next control: the square right corners let the two
// read as one piece.
const QString leftCorners = QStringLiteral("border-top-left-radius:6px;border-bottom-left-radius:6px;");

// The parent owns the button. The finished sheet comes in as `look`, so a toggle can pass a
// different one from flatLook's.
QPushButton *topButton(QWidget *parent, const char *name, const QRect &geometry, const QString &icon,
                       int iconSize, const QString &tip, const QString &look)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(geometry);
    button->setIcon(QIcon(icon));
    button->setIconSize(QSize(iconSize, iconSize));
    setTip(button, tip);
    button->setStyleSheet(look);
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::TabFocus); // a click leaves the focus, and its ring, where it was
    return button;
}

} // namespace

// Places the controls by fixed coordinates, with `x` as the running left edge. Heights and tops
// are paired so that the controls share the centre line y = 17: 5 + 24/2, 8 + 18/2, 3 + 28/2 and 6
// + 22/2. A control with a new height needs a matching top. btnMenu must exist before this runs,
// since the last step stacks against it.
void MainWindow::createTopBar()
{
#ifdef Q_OS_WIN
    const int portWidth = 90;
#else
    // The width shifts all that follows: the open switch starts at 12 + 24 + 120 + 12 = 168 here,
    // and at 138 with a width of 90.
    const int portWidth = 120;
#endif
    // Each control starts at the previous one's x plus its width plus a gap.
    int x = 12;
    btnRefresh =
        topButton(this, "btnRefresh", QRect(x, 5, 24, 24), QStringLiteral(":/refresh.png"), 24,
                  QStringLiteral("Refresh Ports"), flatLook(QStringLiteral("transparent"), leftCorners));
    connect(btnRefresh, &QPushButton::clicked, this, &MainWindow::onRefreshPorts);
    // No gap, so the port box joins the refresh button's square right side.
    x += 24;

    cmbPort = new Combo(this);
    cmbPort->setObjectName(QStringLiteral("cmbPort"));
    // Must come before setTip: a combo box has a line edit only while editable, and setTip names
    // that line edit too.
    cmbPort->setEditable(true);
    cmbPort->setGeometry(x, 5, portWidth, 24);
    setTip(cmbPort, QStringLiteral("Select/Input Port"));
    cmbPort->setCursor(Qt::PointingHandCursor);
    connect(cmbPort, &Combo::listShowEntered, this, &MainWindow::onEnumPorts);
    // In an editable box this signal comes for typed text as well as for a choice from the list,
    // so onPortChanged also sees half-typed names.
    connect(cmbPort, &QComboBox::currentTextChanged, this, &MainWindow::onPortChanged);
    x += portWidth + 12;

    asbtnOpen = new AnimationSwitchButton(this);
    asbtnOpen->setObjectName(QStringLiteral("asbtnOpen"));
    asbtnOpen->setGeometry(x, 8, 30, 18);
    setTip(asbtnOpen, QStringLiteral("Open Port"));
    asbtnOpen->setCursor(Qt::PointingHandCursor);
    connect(asbtnOpen, &AnimationSwitchButton::stateChanged, this, &MainWindow::onOpen);
    x += 30 + 12;

    btnTogglePortCfgBar = topButton(
        this, "btnTogglePortCfgBar", QRect(x, 5, 23, 24), QStringLiteral(":/down.png"), 23,
        QStringLiteral("Toggle Port Config Bar"), flatLook(QStringLiteral("transparent"), allCorners));
    connect(btnTogglePortCfgBar, &QPushButton::clicked, this, &MainWindow::onTogglePortCfgBar);
    x += 23 + 10;

    btnTimestamp = topButton(this, "btnTimestamp", QRect(x, 3, 28, 28), QStringLiteral(":/timestamp.png"), 20,
                             QStringLiteral("Timestamp"),
                             toggleLook(QStringLiteral("transparent"), QLatin1String(ThemeColor::HOVER)));
    connect(btnTimestamp, &QPushButton::clicked, this, &MainWindow::onTimestamp);
    x += 28 + 10;

    btnSaveLog =
        topButton(this, "btnSaveLog", QRect(x, 3, 28, 28), QStringLiteral(":/save.png"), 20,
                  QStringLiteral("Save Log As"), flatLook(QStringLiteral("transparent"), allCorners));
    x += 28 + 10;

    btnClear = topButton(this, "btnClear", QRect(x, 3, 28, 28), QStringLiteral(":/eraser.png"), 20,
                         QStringLiteral("Clear Log"), flatLook(QStringLiteral("transparent"), allCorners));
    x += 28 + 12;

    // Filled with the colour of the counters' frame and rounded on the left, so that button and
    // label look like one control.
    btnClearRxTxCnt = topButton(this, "btnClearRxTxCnt", QRect(x, 6, 22, 22), QStringLiteral(":/clear.png"),
                                22, QStringLiteral("Clear RX/TX counters"),
                                flatLook(QLatin1String(ThemeColor::TOGGLE_ON), leftCorners));
    connect(btnClearRxTxCnt, &QPushButton::clicked, this, &MainWindow::onClearRxTxCnt);
    x += 22;

    lblRxTxCnt = new QLabel(QStringLiteral("R:0 T:0"), this);
    lblRxTxCnt->setObjectName(QStringLiteral("lblRxTxCnt"));
    lblRxTxCnt->setGeometry(x, 6, 100, 22);
    // Without tracking, the label would get mouse moves only while a button is held.
    lblRxTxCnt->setMouseTracking(true);
    lblRxTxCnt->setToolTip(QStringLiteral("RX/TX data counters"));
    lblRxTxCnt->setStyleSheet(QStringLiteral("QLabel{background-color:transparent;border:1px solid %1;"
                                             "border-top-right-radius:6px;border-bottom-right-radius:6px;"
                                             "font-size:10pt;padding-bottom:2px;}")
                                  .arg(QLatin1String(ThemeColor::TOGGLE_ON)));

    // Takes the counter label, which therefore has to be created first.
    lblLogFile = new LogFileIndicator(lblRxTxCnt, this);
    lblLogFile->setObjectName(QStringLiteral("lblLogFile"));
    // A new child lies on top of its siblings, so it has to be moved down explicitly. stackUnder
    // works between widgets of the same parent.
    lblLogFile->stackUnder(btnMenu); // a narrow window's title buttons stay within reach
}
