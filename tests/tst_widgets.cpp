// tests/tst_widgets.cpp — the small widgets: the open switch, the port selector, the quick-send
// name button, data cell and table.
#include "widgets/animationswitchbutton.h"
#include "widgets/combo.h"
#include "widgets/elidedlineedit.h"
#include "widgets/tablewidget.h"
#include "widgets/toolbutton.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QStyleOptionComboBox>
#include <QTest>

namespace
{

// Counts what reaches a parent, to prove that a child consumed an event.
class Catcher : public QWidget
{
public:
    // Counts presses a child left unaccepted: QApplication passes such an event on to the parent,
    // so a count still at zero means the child kept it.
    int presses = 0;
    int moves = 0;

protected:
    void mousePressEvent(QMouseEvent *) override { ++presses; }
    void mouseMoveEvent(QMouseEvent *) override { ++moves; }
};

} // namespace

// QTest runs each private slot as a test in the order declared, and a slot ending in _data fills
// the table for the test of the same name. Each test builds its own widgets, so no test depends on
// an earlier one.
class TestWidgets : public QObject
{
    Q_OBJECT
private slots:
    void switchLeftClickFlipsAndSlides();
    void switchOtherButtonsChangeNothing_data();
    void switchOtherButtonsChangeNothing();
    void switchSetCheckedIsSilent();
    void switchReversedMidSlide();
    void switchFlipsFromKeyboardAndScreenReader();
    void comboTellsBeforeListOpens();
    void comboKeepsTextNoItemHas();
    void toolButtonRightPress();
    void elidedLongTextAndFocus();
    void elidedStaysWholeWhileEdited();
    void tableConsumesMoves();
};

void TestWidgets::switchLeftClickFlipsAndSlides()
{
    Catcher parent;
    // The parent owns the switch and deletes it when the stack object goes out of scope.
    auto *sw = new AnimationSwitchButton(&parent);
    sw->setGeometry(0, 0, 30, 18);
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    sw->grab(); // the first paint puts the knob at rest
    // At 30 by 18 the knob rests at 12 when off and at 0 when on; the other switch tests use the
    // same size and numbers.
    QCOMPARE(sw->sliderPosition(), 12);

    QSignalSpy spy(sw, &AnimationSwitchButton::stateChanged);
    QTest::mouseClick(sw, Qt::LeftButton);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toBool(), true);
    QVERIFY(sw->isChecked());
    // The knob gets there by animation, so the position is polled, while the signal and
    // isChecked() must be right as soon as the click returns.
    QTRY_COMPARE_WITH_TIMEOUT(sw->sliderPosition(), 0, 2000);
    QCOMPARE(parent.presses, 0); // never reaches the window's drag handling

    QTest::mouseClick(sw, Qt::LeftButton);
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(1).at(0).toBool(), false);
    QTRY_COMPARE_WITH_TIMEOUT(sw->sliderPosition(), 12, 2000);
    // The switch flips although isCheckable() is false, so callers must read isChecked() and not
    // conclude from isCheckable() that there is no state.
    QVERIFY(!sw->isCheckable());
}

void TestWidgets::switchOtherButtonsChangeNothing_data()
{
    // The button travels through the table as an int and is cast back to Qt::MouseButton in the
    // test.
    QTest::addColumn<int>("buttonCode");
    QTest::newRow("right") << int(Qt::RightButton);
    QTest::newRow("middle") << int(Qt::MiddleButton);
}

void TestWidgets::switchOtherButtonsChangeNothing()
{
    QFETCH(int, buttonCode);
    const auto button = Qt::MouseButton(buttonCode);
    Catcher parent;
    auto *sw = new AnimationSwitchButton(&parent);
    sw->setGeometry(0, 0, 30, 18);
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    sw->grab();
    QSignalSpy spy(sw, &AnimationSwitchButton::stateChanged);

    // Built by hand instead of with QTest::mousePress, because the accepted flag has to be read
    // after delivery.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), sw->mapToGlobal(QPoint(5, 5)), button, button,
                      Qt::NoModifier);
    // A mouse event starts out accepted. Clearing the flag first makes the check below depend on
    // what the handlers do.
    press.ignore();
    QApplication::sendEvent(sw, &press);
    QVERIFY(press.isAccepted());
    QTest::mouseRelease(sw, button);
    // The knob already stands at 12, so polling would pass at once; a fixed wait gives an unwanted
    // slide time to show.
    QTest::qWait(150);
    QCOMPARE(spy.count(), 0);
    QVERIFY(!sw->isChecked());
    QCOMPARE(sw->sliderPosition(), 12);
    // The parent accepting the press would also set the flag above, so this count is what proves
    // that the switch itself took it.
    QCOMPARE(parent.presses, 0);
}

void TestWidgets::switchSetCheckedIsSilent()
{
    AnimationSwitchButton sw;
    sw.resize(30, 18);
    QSignalSpy spy(&sw, &AnimationSwitchButton::stateChanged);
    sw.setChecked(true); // before any paint: nothing to slide
    QVERIFY(sw.isChecked());
    sw.show();
    QVERIFY(QTest::qWaitForWindowExposed(&sw));
    sw.grab();
    QCOMPARE(sw.sliderPosition(), 0);

    sw.setChecked(false);
    // After the first paint a change from code slides the knob too, hence the polling here but not
    // for the 0 above.
    QTRY_COMPARE_WITH_TIMEOUT(sw.sliderPosition(), 12, 2000);
    QCOMPARE(spy.count(), 0);
}

void TestWidgets::switchReversedMidSlide()
{
    // A second flip while the knob still moves must end at the new state's rest position.
    AnimationSwitchButton sw;
    sw.resize(30, 18);
    sw.show();
    QVERIFY(QTest::qWaitForWindowExposed(&sw));
    sw.grab();
    QTest::mouseClick(&sw, Qt::LeftButton);
    // mouseClick delivers its events directly, so the second flip comes right behind the first,
    // before the slide has had time to finish.
    QTest::mouseClick(&sw, Qt::LeftButton);
    QVERIFY(!sw.isChecked());
    // Polling for 12 could succeed while the knob has hardly left its start. The fixed wait checks
    // where it finally stays.
    QTest::qWait(200);
    QCOMPARE(sw.sliderPosition(), 12);
}

void TestWidgets::switchFlipsFromKeyboardAndScreenReader()
{
    AnimationSwitchButton sw;
    sw.resize(30, 18);
    sw.show();
    QVERIFY(QTest::qWaitForWindowExposed(&sw));
    QSignalSpy spy(&sw, &AnimationSwitchButton::stateChanged);
    // Qt owns and caches this interface, so the test must not delete it.
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&sw);
    QVERIFY(accessible);
    // Assistive tools are told that the switch is checkable, although the widget's own
    // isCheckable() says false.
    QVERIFY(accessible->state().checkable);
    QVERIFY(!accessible->state().checked);

    QTest::keyClick(&sw, Qt::Key_Space);
    QCOMPARE(spy.count(), 1);
    QVERIFY(sw.isChecked());
    QVERIFY(accessible->state().checked);

    // A screen reader presses it through its default action; the click lands on the event loop.
    QAccessibleActionInterface *actions = accessible->actionInterface();
    QVERIFY(actions);
    QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    actions->doAction(QAccessibleActionInterface::pressAction());
    // The press action returns before its click is handled, so the count has to be polled;
    // checking it directly could still read 1.
    QTRY_COMPARE(spy.count(), 2);
    QCOMPARE(spy.at(1).at(0).toBool(), false);
    QVERIFY(!accessible->state().checked);

    sw.setChecked(true); // silent, but the state a reader hears follows
    QCOMPARE(spy.count(), 2);
    QVERIFY(accessible->state().checked);
}

void TestWidgets::comboTellsBeforeListOpens()
{
    Combo combo;
    combo.resize(120, 24);
    combo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&combo));
    QVERIFY(combo.isEditable());
    QVERIFY(combo.currentText().isEmpty());

    // Starts as true so that the test also fails if the signal never comes and the lambda never
    // runs.
    bool listWasOpen = true;
    connect(&combo, &Combo::listShowEntered, &combo, [&] {
        listWasOpen = combo.view()->isVisible();
        // Refilling inside the signal must be finished before the popup is built. Clearing first
        // keeps the count at 2 however often the signal comes.
        combo.clear();
        combo.addItems({"/dev/pts/7", "/dev/pts/8"});
    });
    QStyleOptionComboBox opt;
    opt.initFrom(&combo);
    // The press must hit the arrow, since a press in the text field of an editable box does not
    // open the list. The style is told that the box is editable because that can change the
    // arrow's place.
    opt.editable = true;
    const QRect arrow =
        combo.style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxArrow, &combo);
    QTest::mousePress(&combo, Qt::LeftButton, Qt::NoModifier, arrow.center());
    QVERIFY(!listWasOpen);
    QTRY_VERIFY(combo.view()->isVisible());
    QCOMPARE(combo.count(), 2); // the list that opened is the refilled one
    combo.hidePopup();
}

void TestWidgets::comboKeepsTextNoItemHas()
{
    Combo combo;
    combo.addItems({"/dev/ttyUSB0", "/dev/ttyUSB1"});
    // QComboBox writes the text into the edit field when the box is editable; a box that is not
    // editable would ignore a text that no item has.
    combo.setCurrentText("/dev/ttyACM3");
    QCOMPARE(combo.currentText(), QString("/dev/ttyACM3"));
    combo.setCurrentText("/dev/ttyUSB1");
    QCOMPARE(combo.currentText(), QString("/dev/ttyUSB1"));
}

void TestWidgets::toolButtonRightPress()
{
    ToolButton button;
    button.resize(40, 20);
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    QSignalSpy right(&button, &ToolButton::rightClicked);
    QSignalSpy clicked(&button, &QToolButton::clicked);

    QTest::mousePress(&button, Qt::RightButton);
    // An ordinary clicked() waits for the release, but rightClicked() must already be there after
    // the press and must not come again on release.
    QCOMPARE(right.count(), 1); // on the press, before any release
    QTest::mouseRelease(&button, Qt::RightButton);
    QCOMPARE(right.count(), 1);

    QTest::mouseClick(&button, Qt::LeftButton); // the base handling still runs
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(right.count(), 1);
}

void TestWidgets::elidedLongTextAndFocus()
{
    const QString path = "/home/user/projects/device/firmware/commands/initialise_all_channels.txt";
    QWidget window;
    auto *cell = new ElidedLineEdit(path, &window);
    auto *other = new QLineEdit(&window);
    cell->setGeometry(0, 0, 100, 20);
    other->setGeometry(0, 30, 100, 20);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Only an unfocused cell shortens its text, and activating the window may have given the cell
    // the focus.
    other->setFocus();

    QVERIFY(cell->displayText() != path);
    // U+2026 is the single ellipsis character. Only the display is cut: text() and the tooltip
    // still hold the whole path.
    QVERIFY(cell->displayText().endsWith(QChar(0x2026)));
    QCOMPARE(cell->toolTip(), path);
    QCOMPARE(cell->text(), path);

    cell->setFocus();
    QTRY_VERIFY(cell->hasFocus());
    QCOMPARE(cell->displayText(), path);
    QCOMPARE(cell->text(), path);

    QTest::keyClicks(cell, "_v2");
    // The typed letters must be added to the full path, not to the shortened form shown before the
    // focus came.
    QCOMPARE(cell->text(), path + "_v2");
    other->setFocus();
    QTRY_VERIFY(!cell->hasFocus());
    QVERIFY(cell->displayText().endsWith(QChar(0x2026)));
    QCOMPARE(cell->text(), path + "_v2");
    QCOMPARE(cell->toolTip(), path + "_v2");

    cell->setText("short");
    QCOMPARE(cell->displayText(), QString("short"));
    // The tooltip is there only while the display is cut, so a text that fits must also clear the
    // old one.
    QVERIFY(cell->toolTip().isEmpty());
}

void TestWidgets::elidedStaysWholeWhileEdited()
{
    // A resize or the cell's own context menu while editing must not let an edit of the
    // shortened display become the text.
    const QString path = "/home/user/projects/device/firmware/commands/initialise_all_channels.txt";
    QWidget window;
    auto *cell = new ElidedLineEdit(path, &window);
    cell->setGeometry(0, 0, 100, 20);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    cell->setFocus();
    QTRY_VERIFY(cell->hasFocus());

    cell->resize(90, 20);
    QCOMPARE(cell->displayText(), path);
    // Sent by hand with the reason Qt gives when a popup opens. The cell keeps the real focus, so
    // typing can go on below.
    QFocusEvent menuOpens(QEvent::FocusOut, Qt::PopupFocusReason);
    QApplication::sendEvent(cell, &menuOpens);
    QCOMPARE(cell->displayText(), path);

    QTest::keyClick(cell, Qt::Key_End);
    QTest::keyClicks(cell, "X");
    // Had either step shortened the display, the X would have followed the ellipsis and the path's
    // tail would be lost.
    QCOMPARE(cell->text(), path + "X");
}

void TestWidgets::tableConsumesMoves()
{
    Catcher parent;
    auto *table = new TableWidget(3, 2, &parent);
    table->setGeometry(0, 0, 200, 100);
    table->setMouseTracking(true);
    // QApplication drops a move with no button held for a widget that does not track the mouse, so
    // without tracking the first pass would test nothing.
    table->viewport()->setMouseTracking(true);
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    QSignalSpy entered(table, &QAbstractItemView::entered);

    // The move lands on a real cell, where QAbstractItemView's own handling would emit entered().
    const QPoint cell = table->visualRect(table->model()->index(1, 1)).center();
    // One pass is a plain hover, the other a drag with the left button held.
    for (Qt::MouseButtons held : {Qt::MouseButtons(Qt::NoButton), Qt::MouseButtons(Qt::LeftButton)}) {
        QMouseEvent move(QEvent::MouseMove, cell, table->viewport()->mapToGlobal(cell), Qt::NoButton, held,
                         Qt::NoModifier);
        move.ignore();
        QApplication::sendEvent(table->viewport(), &move);
        QVERIFY(move.isAccepted());
    }
    QCOMPARE(entered.count(), 0); // the base view's hover handling did not run
    QCOMPARE(parent.moves, 0);
}

QTEST_MAIN(TestWidgets)
#include "tst_widgets.moc"
