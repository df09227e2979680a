// The frameless window on a real X display: edge hit-test and cursors, dragging, resizing, the title
// buttons, maximise and restore, always on top, centring, the panel entries and the layout file.
#include "windowfixture.h"

#include "app/chromegeometry.h"
#include "persist/layoutenvelope.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

namespace
{

// Builds the event by hand and delivers it with sendEvent, so the widget's handlers have run when
// this returns and the display's real pointer stays where it is. The global position is worked out
// at the moment of sending, which suits single events; dragBy fixes its own global positions
// instead.
void sendMouse(QWidget *w, QEvent::Type type, const QPoint &local, Qt::MouseButton button,
               Qt::MouseButtons buttons)
{
    QMouseEvent event(type, local, w->mapToGlobal(local), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

void hover(QWidget *w, const QPoint &local)
{
    // A move with no button held. The dragging tests send one before the press, so that the window
    // has already worked out which edge, if any, lies under the pointer.
    sendMouse(w, QEvent::MouseMove, local, Qt::NoButton, Qt::NoButton);
}

// Presses at `from`, moves by `delta` with the left button held, releases. Global positions are taken
// from the press, so the window moving under the pointer does not disturb the arithmetic.
void dragBy(QWidget *w, const QPoint &from, const QPoint &delta)
{
    const QPoint global = w->mapToGlobal(from);
    QMouseEvent press(QEvent::MouseButtonPress, from, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    // In a move no button changes state, so the held one appears only in the set of buttons. The
    // release is the reverse: it names the left button as its cause, while the set, which tells
    // the state after the event, is empty.
    QMouseEvent move(QEvent::MouseMove, from + delta, global + delta, Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(w, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, from + delta, global + delta, Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

} // namespace

// Tests that need a window build their own and wait until it is exposed before sending input.
// Results that depend on the display or on a later layout pass are awaited with the QTRY macros;
// what a directly delivered event changes at once is compared plainly.
class TestChrome : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls initTestCase once, before the first test, and init before each test function
    // and each data row. A window may write its layout when it closes, so settings have to be
    // dropped between tests, not just at the start.
    void initTestCase() { useTemporaryHome(); }
    void init() { forgetSettings(); }

    void firstStartShowsTheDefaultLayoutCentred();
    void hitTestCursors_data();
    void hitTestCursors();
    void dragMovesByThePointersMovement();
    void leftEdgeResizeKeepsTheRightEdge();
    void titleButtonsFollowTheWidth();
    void selectorsShowWholeItems();
    void keyboardFocusIsSeen();
    void maximiseAndRestoreSwapTheButtonLook();
    void alwaysOnTopKeepsTheWindowFrameless();
    void centringRoundsHalvesDown_data();
    void centringRoundsHalvesDown();
    void centringUsesThePrimaryScreen();
    void panelEntriesFollowThePanels();
    void layoutSurvivesARestart();
    void brokenLayoutFileHealsAtClose();
};

void TestChrome::firstStartShowsTheDefaultLayoutCentred()
{
    MainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.size(), QSize(865, 612));
    const QRect screen = QApplication::primaryScreen()->geometry();
    // On a 1920 by 1080 screen this is (527, 234): 1055 / 2 drops the half, 468 / 2 is exact.
    // Plain division equals rounding down as long as the screen is no smaller than the window.
    QCOMPARE(w.pos(), QPoint((screen.width() - 865) / 2, (screen.height() - 612) / 2));
    QCOMPARE(w.dockWidgetArea(part<QDockWidget>(w, "dockWidget_QuickSend")), Qt::RightDockWidgetArea);
    QCOMPARE(w.dockWidgetArea(part<QDockWidget>(w, "dockWidget_Send")), Qt::RightDockWidgetArea);
    // The dock heights settle in a layout pass that can come after the exposure, hence the wait
    // here; the geometry checks below rely on it having ended.
    QTRY_COMPARE(part<QDockWidget>(w, "dockWidget_QuickSend")->height(), 435);
    QVERIFY(part<QDockWidget>(w, "dockWidget_Send")->height() >= 120);
    // QRect::bottom() is the last row inside the rectangle, so with a window 612 high the panel
    // has to reach at least row 604.
    QVERIFY2(part<QDockWidget>(w, "dockWidget_Send")->geometry().bottom() >=
                 w.height() - 8, // the send panel fills the rest
             qPrintable(QStringLiteral("%1 %2")
                            .arg(part<QDockWidget>(w, "dockWidget_Send")->geometry().bottom())
                            .arg(w.height())));
    QVERIFY(part<QDockWidget>(w, "dockWidget_QuickSend")->y() < part<QDockWidget>(w, "dockWidget_Send")->y());
    QVERIFY(part<QAction>(w, "actionQuick_Send_Panel")->isChecked());
    QVERIFY(part<QAction>(w, "actionSend_Panel")->isChecked());
}

void TestChrome::hitTestCursors_data()
{
    // A negative coordinate counts from the right or bottom edge: -3 is the third column from the right.
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("shape");
    // Column 600 lies left of the title buttons, which take the last 200 columns of the strip.
    QTest::newRow("top band over the free strip") << 600 << 2 << int(Qt::SizeVerCursor);
    // Columns count from 0, so 4 is the fifth and innermost column of the band.
    QTest::newRow("left band, five columns") << 4 << 300 << int(Qt::SizeHorCursor);
    QTest::newRow("right band") << -3 << 300 << int(Qt::SizeHorCursor);
    QTest::newRow("bottom band") << 300 << -3 << int(Qt::SizeVerCursor);
    // A corner point lies in two bands at once, here the left and the bottom one, and the diagonal
    // cursor has to win over both straight ones. Opposite corners share a diagonal, so the other
    // two corner rows expect the same shape.
    QTest::newRow("bottom-left corner") << 2 << -2 << int(Qt::SizeBDiagCursor);
    QTest::newRow("bottom-right corner") << -2 << -2 << int(Qt::SizeFDiagCursor);
    QTest::newRow("top-left corner") << 2 << 2 << int(Qt::SizeFDiagCursor);
    QTest::newRow("middle of the strip") << 600 << 17 << int(Qt::ArrowCursor);
}

void TestChrome::hitTestCursors()
{
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(int, shape);
    MainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Negative values can be resolved only now that the window has its size: with a width of 865,
    // x = -3 becomes 862, and the last column is 864.
    hover(&w, QPoint(x < 0 ? w.width() + x : x, y < 0 ? w.height() + y : y));
    QCOMPARE(int(w.cursor().shape()), shape);
}

void TestChrome::dragMovesByThePointersMovement()
{
    MainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QPoint start = w.pos();
    // The middle of the strip belongs to no resize band, so the press that follows starts a move
    // and not a resize.
    hover(&w, QPoint(600, 17));
    dragBy(&w, QPoint(600, 17), QPoint(40, 25));
    QTRY_COMPARE(w.pos(), start + QPoint(40, 25));
    // The release has to end the drag; otherwise later pointer moves would go on shifting the
    // window.
    QVERIFY(!w.chromeControl().dragging());
}

void TestChrome::leftEdgeResizeKeepsTheRightEdge()
{
    MainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QRect before = w.geometry();
    hover(&w, QPoint(2, 300));
    // 4 is the value edge() has for the left band; 0 means no band. Checking it before the drag
    // tells a failed hit-test apart from a failed resize.
    QCOMPARE(w.chromeControl().edge(), 4);
    dragBy(&w, QPoint(2, 300), QPoint(50, 0));
    // Dragging the left edge inwards by 50 takes 50 off the width and adds 50 to x. From x = 527
    // and width 865 the right edge is 527 + 865 - 1 = 1391, and afterwards 577 + 815 - 1 = 1391.
    QTRY_COMPARE(w.geometry().width(), before.width() - 50);
    QCOMPARE(w.geometry().right(), before.right());
    QCOMPARE(w.geometry().height(), before.height());
}

void TestChrome::titleButtonsFollowTheWidth()
{
    MainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.resize(1000, 700);
    QTRY_COMPARE(w.width(), 1000);
    // The buttons stand in steps of 40 from the right edge: 1000 - 40 = 960, then 920, 880, 840
    // and 800. The pin and menu buttons sit 4 pixels lower than the other three.
    QCOMPARE(part<QPushButton>(w, "btnExit")->geometry(), QRect(960, 0, 40, 34));
    QCOMPARE(part<QPushButton>(w, "btnMax")->pos(), QPoint(920, 0));
    QCOMPARE(part<QPushButton>(w, "btnMin")->pos(), QPoint(880, 0));
    QCOMPARE(part<QPushButton>(w, "btnPin")->pos(), QPoint(840, 4));
    QCOMPARE(part<QPushButton>(w, "btnMenu")->pos(), QPoint(800, 4));
}

namespace
{

// A row of an open selector list drawn in its own width looks as it does drawn with room to spare:
// an item cut to "..." differs. Holds whatever the style draws beside the text.
bool rowIsWhole(QAbstractItemView *list, int row)
{
    const QModelIndex index = list->model()->index(row, 0);
    QStyleOptionViewItem option;
    option.initFrom(list->viewport());
    // A highlight or focus frame can follow the rectangle's right edge, which is 400 columns
    // further out in the wide drawing. Left in, it could make a row differ though its text is
    // whole.
    option.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_MouseOver);
    option.font = list->font();
    option.fontMetrics = list->fontMetrics();
    // As wide as the list shows it: what lies past the viewport's edge is not seen either.
    const QSize size(list->viewport()->width(), list->visualRect(index).height());
    QImage drawn[2];
    // Image 0 has the row's real width, image 1 has 400 columns more. The same delegate and option
    // draw both, so the width is the one thing that differs.
    for (int spare : {0, 1}) {
        option.rect = QRect(QPoint(0, 0), size + QSize(spare * 400, 0));
        drawn[spare] = QImage(option.rect.size(), QImage::Format_ARGB32);
        // A new QImage holds uninitialised pixels; without the fill, places the delegate leaves
        // untouched could differ by chance.
        drawn[spare].fill(Qt::white);
        QPainter painter(&drawn[spare]);
        list->itemDelegate()->paint(&painter, option, index);
    }
    // The wide drawing is cropped to the real size first, since images of different sizes never
    // compare equal.
    return drawn[0] == drawn[1].copy(QRect(QPoint(0, 0), size));
}

} // namespace

// No item of an open selector list is cut to "...".
void TestChrome::selectorsShowWholeItems()
{
    MainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The baud rate, data bits, parity and stop bits selectors are looked at with this bar open.
    w.setPortCfgBarVisible(true);
    // A braced list in a range-for needs one element type, so the Combo pointer is cast to its
    // base class.
    for (QComboBox *combo :
         {static_cast<QComboBox *>(part<Combo>(w, "cmbPort")), part<QComboBox>(w, "cmbBaudRate"),
          part<QComboBox>(w, "cmbDataBits"), part<QComboBox>(w, "cmbParity"),
          part<QComboBox>(w, "cmbStopBits"), part<QComboBox>(w, "cmbLineEnding")}) {
        if (combo->count() == 0) // no port on this machine
            continue;
        combo->showPopup();
        QAbstractItemView *list = combo->view();
        // rowIsWhole measures the viewport, whose width counts only once the list is on screen.
        QTRY_VERIFY(list->isVisible());
        for (int row = 0; row < combo->count(); ++row)
            QVERIFY2(rowIsWhole(list, row), qPrintable(combo->objectName() + ": " + combo->itemText(row)));
        combo->hidePopup();
    }
}

// Each button of the top strip, each selector and the send panel's controls look different while
// they hold the keyboard focus, and Tab can reach them; a click on a top-strip button leaves the focus
// where it was.
void TestChrome::keyboardFocusIsSeen()
{
    MainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // A widget reports hasFocus() only while its window is active.
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.setPortCfgBarVisible(true);
    const QList<QWidget *> controls = {part<QPushButton>(w, "btnRefresh"),
                                       part<Combo>(w, "cmbPort"),
                                       part<QPushButton>(w, "btnTogglePortCfgBar"),
                                       part<QPushButton>(w, "btnTimestamp"),
                                       part<QPushButton>(w, "btnSaveLog"),
                                       part<QPushButton>(w, "btnClear"),
                                       part<QPushButton>(w, "btnClearRxTxCnt"),
                                       part<QPushButton>(w, "btnMenu"),
                                       part<QPushButton>(w, "btnPin"),
                                       part<QPushButton>(w, "btnMin"),
                                       part<QPushButton>(w, "btnMax"),
                                       part<QPushButton>(w, "btnExit"),
                                       part<QComboBox>(w, "cmbBaudRate"),
                                       part<QComboBox>(w, "cmbDataBits"),
                                       part<QComboBox>(w, "cmbParity"),
                                       part<QComboBox>(w, "cmbStopBits"),
                                       part<QCheckBox>(w, "chkRTSCTS"),
                                       part<QRadioButton>(w, "rdoASC"),
                                       part<QComboBox>(w, "cmbLineEnding"),
                                       part<QToolButton>(w, "btnLoop"),
                                       part<QToolButton>(w, "btnSend")};
    for (QWidget *control : controls) {
        const QString name = control->objectName() + QLatin1Char(' ') + control->accessibleName();
        // This tests the Tab bit alone, so a control that also takes the focus by a click passes
        // too.
        QVERIFY2(control->focusPolicy() & Qt::TabFocus, qPrintable(name));
        // The focus is parked in the log first, so that the resting picture shows the control
        // without it. This also takes it away from the control of the previous round.
        part<LogEdit>(w, "txtEdtOutput")->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(!control->hasFocus());
        const QImage resting = control->grab().toImage();
        control->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY2(control->hasFocus(), qPrintable(name));
        QVERIFY2(control->grab().toImage() != resting, qPrintable(name));
    }

    part<LogEdit>(w, "txtEdtOutput")->setFocus(Qt::TabFocusReason);
    // The button accepts Tab, as the loop has checked, yet must not take the focus on a click: the
    // log has to keep it.
    QTest::mouseClick(part<QPushButton>(w, "btnClear"), Qt::LeftButton);
    QVERIFY(part<LogEdit>(w, "txtEdtOutput")->hasFocus());
}

void TestChrome::maximiseAndRestoreSwapTheButtonLook()
{
    MainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(part<QPushButton>(w, "btnMax")->styleSheet().contains(QLatin1String("maximize2_inactive")));
    // The same slot maximises and restores, so the second call below has to bring back the first
    // look.
    w.onMaximize();
    QTRY_VERIFY(w.isMaximized());
    QVERIFY(part<QPushButton>(w, "btnMax")->styleSheet().contains(QLatin1String("restore2_inactive")));
    hover(&w, QPoint(2, 300)); // no resize band while maximised
    // The same point gives edge 4 in a window of normal size, as leftEdgeResizeKeepsTheRightEdge
    // shows.
    QCOMPARE(w.chromeControl().edge(), 0);
    w.onMaximize();
    QTRY_VERIFY(!w.isMaximized());
    QVERIFY(part<QPushButton>(w, "btnMax")->styleSheet().contains(QLatin1String("maximize2_inactive")));
}

void TestChrome::alwaysOnTopKeepsTheWindowFrameless()
{
    MainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.onAlwaysOnTop();
    QVERIFY(w.windowFlags() & Qt::WindowStaysOnTopHint);
    // Setting window flags replaces the whole set, so the frameless hint can be lost when another
    // one is switched.
    QVERIFY(w.windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(part<QPushButton>(w, "btnPin")->styleSheet().contains(QLatin1String("#3a9ecc")));
    // QWidget hides a window whose flags are changed, so it has to be shown again after each
    // switch, both on and off.
    QTRY_VERIFY(w.isVisible());
    w.onAlwaysOnTop();
    QVERIFY(!(w.windowFlags() & Qt::WindowStaysOnTopHint));
    QTRY_VERIFY(w.isVisible());
}

void TestChrome::centringRoundsHalvesDown_data()
{
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<QPoint>("position");
    QTest::newRow("fits") << QSize(600, 400) << QPoint(100, 100);
    // The margins are 800 - 865 = -65 and 600 - 612 = -12. Half of -65 is -32.5, which rounds down
    // to -33; C++ integer division would cut it to -32. Half of -12 is exactly -6.
    QTest::newRow("larger than the screen") << QSize(865, 612) << QPoint(-33, -6);
    // Both margins are 201, and 100.5 goes down to 100.
    QTest::newRow("odd margin") << QSize(599, 399) << QPoint(100, 100);
}

void TestChrome::centringRoundsHalvesDown()
{
    QFETCH(QSize, frame);
    QFETCH(QPoint, position);
    // The screen size is passed in as 800 by 600, so these rows need no window and hold on any
    // display.
    QCOMPARE(centredPosition(QSize(800, 600), frame), position);
}

void TestChrome::centringUsesThePrimaryScreen()
{
    MainWindow w;
    const QRect screen = QApplication::primaryScreen()->geometry();
    w.resize(600, 400);
    w.moveScreenCenter();
    QCOMPARE(w.pos(), QPoint((screen.width() - 600) / 2, (screen.height() - 400) / 2));
    // The expected place is worked out from the frame's size, so a title bar or border would count
    // towards the centring.
    QCOMPARE(part<QWidget>(w, "defaultStyleWidget")->pos(),
             centredPosition(screen.size(), part<QWidget>(w, "defaultStyleWidget")->frameGeometry().size()));
}

void TestChrome::panelEntriesFollowThePanels()
{
    MainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The link between panel and menu entry is tested both ways: closing the panel clears the
    // check mark, and triggering the entry opens the panel again. The send panel then shows that
    // triggering also closes an open one.
    part<QDockWidget>(w, "dockWidget_QuickSend")->close();
    QTRY_VERIFY(!part<QAction>(w, "actionQuick_Send_Panel")->isChecked());
    part<QAction>(w, "actionQuick_Send_Panel")->trigger();
    QTRY_VERIFY(part<QDockWidget>(w, "dockWidget_QuickSend")->isVisible());
    QVERIFY(part<QAction>(w, "actionQuick_Send_Panel")->isChecked());
    part<QAction>(w, "actionSend_Panel")->trigger();
    QTRY_VERIFY(!part<QDockWidget>(w, "dockWidget_Send")->isVisible());
    QVERIFY(!part<QAction>(w, "actionSend_Panel")->isChecked());
}

void TestChrome::layoutSurvivesARestart()
{
    {
        // The inner scope destroys the first window before the second is built, so the layout can
        // pass from one to the other only through what was saved.
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.resize(1000, 700);
        part<QDockWidget>(w, "dockWidget_Send")->close();
        part<QDockWidget>(w, "dockWidget_QuickSend")->setFloating(true);
        // Gives the event loop time to carry out the resize and the floating before the layout is
        // saved.
        QTest::qWait(100);
        w.close();
    }
    MainWindow again;
    again.show();
    QVERIFY(QTest::qWaitForWindowExposed(&again));
    QCOMPARE(again.size(), QSize(1000, 700));
    // isHidden() tells that the panel itself was closed, whereas isVisible() would also be false
    // if just its parent were not shown.
    QVERIFY(part<QDockWidget>(again, "dockWidget_Send")->isHidden());
    QVERIFY(!part<QAction>(again, "actionSend_Panel")->isChecked());
    QVERIFY(part<QDockWidget>(again, "dockWidget_QuickSend")->isFloating());
}

void TestChrome::brokenLayoutFileHealsAtClose()
{
    // Opening a file for writing does not create its folder, and the temporary home may not have
    // it yet.
    QDir().mkpath(settingsFolder());
    const QString path = settingsFolder() + QStringLiteral("/UILayout.dat");
    // The temporary QFile creates the file and closes it at the end of the statement, so the
    // window finds it present but empty.
    QFile(path).open(QIODevice::WriteOnly); // zero bytes
    {
        MainWindow w;
        // The width is 903 and not the 865 of a first start: an empty layout file is not treated
        // like a missing one.
        QCOMPARE(w.size(), QSize(903, 612)); // the form's own arrangement
        w.close();
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Read only after the window is gone. Both parts being filled shows that the empty file was
    // replaced by a layout that can be unpacked.
    const auto [geometry, state] = unpackLayout(file.readAll());
    QVERIFY(!geometry.isEmpty());
    QVERIFY(!state.isEmpty());
}

// QTEST_MAIN creates the QApplication that widgets need before it runs the tests.
QTEST_MAIN(TestChrome)
#include "tst_x11_chrome.moc"
