// The Lines panel in the main window: a pseudo-terminal's missing lines shown quietly, DTR and RTS
// stored and given to the next open, RTS/CTS taking RTS over, a break that holds sends back without
// holding the window, the stored break duration, and layouts saved before the panel existed.
#include "ptypair.h"
#include "windowfixture.h"

#include "persist/except_logger.h"
#include "persist/layoutenvelope.h"
#include "persist/settingsdoc.h"
#include "widgets/animationswitchbutton.h"
#include "widgets/linelamp.h"
#include "widgets/linespanel.h"

#include <QElapsedTimer>
#include <QSpinBox>

namespace
{

// Drives whole main windows and reads the panel through its child widgets, with a pseudo-terminal
// as the device where a port has to be open. openOn enters the terminal's path, sets the open
// switch, calls the window's own open and returns whether the link is open, so callers check it
// before going on. Tests about stored values write a settings or layout file first and then build
// a window, because the file has to be there when the window starts. Where saving is tested, the
// first window lives in an inner block and is gone before the result is read.
bool openOn(MainWindow &w, const PtyPair &pty)
{
    part<Combo>(w, "cmbPort")->setCurrentText(pty.slavePath());
    part<AnimationSwitchButton>(w, "asbtnOpen")->setChecked(true);
    w.onOpen(true);
    return w.link().isOpen();
}

QList<LineLamp *> lamps(const MainWindow &w)
{
    return {part<LinesPanel>(w, "linesPanel")->lampCts, part<LinesPanel>(w, "linesPanel")->lampDsr,
            part<LinesPanel>(w, "linesPanel")->lampDcd, part<LinesPanel>(w, "linesPanel")->lampRi};
}

} // namespace

class TestLinesPanel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        useTemporaryHome();
        installExceptLogger();
    }
    // Runs before each test, so a file written by one test is not read by the window of the next.
    void init() { forgetSettings(); }
    // A balloon belongs to no single window here, and one left over would fail the tests that
    // expect no balloon text.
    void cleanup() { BalloonTip::hideBalloon(); }

    void hiddenAtFirstStartAndShownFromTheMenu();
    void ptyWithoutLinesIsShownQuietly();
    void rtsCtsDisablesTheRtsToggle();
    void breakHoldsSendsBackButNotTheWindow();
    void storedStates_data();
    void storedStates();
    void oldLayoutStillRestores();
    void newLayoutKeepsThePanel();
    void everyControlIsNamed();
};

void TestLinesPanel::hiddenAtFirstStartAndShownFromTheMenu()
{
    MainWindow w;
    // The window is not shown yet, so isVisible would be false for every child; isHidden tells the
    // dock's own state.
    QVERIFY(part<QDockWidget>(w, "dockWidget_Lines")->isHidden());
    QVERIFY(
        part<QPushButton>(w, "btnMenu")->menu()->actions().contains(part<QAction>(w, "actionLines_Panel")));
    QVERIFY(!part<QAction>(w, "actionLines_Panel")->isChecked());
    w.show();
    part<QAction>(w, "actionLines_Panel")->trigger();
    QVERIFY(part<QDockWidget>(w, "dockWidget_Lines")->isVisible());
    QCOMPARE(part<QDockWidget>(w, "dockWidget_Lines")->windowTitle(), QStringLiteral("Lines"));
    // Closing the dock by itself, not through the menu, has to clear the menu's check mark as
    // well.
    part<QDockWidget>(w, "dockWidget_Lines")->close();
    QVERIFY(!part<QAction>(w, "actionLines_Panel")->isChecked());
}

// No balloon, nothing in the error log: a pseudo-terminal simply has no modem lines.
void TestLinesPanel::ptyWithoutLinesIsShownQuietly()
{
    PtyPair pty;
    MainWindow w;
    LinesPanel *panel = part<LinesPanel>(w, "linesPanel");
    QVERIFY(!panel->btnBreak->isEnabled());
    QVERIFY(panel->btnDtr->isEnabled()); // closed: the choice for the next open
    QVERIFY(openOn(w, pty));
    QCOMPARE(panel->lblNote->text(), QStringLiteral("no modem lines on this device"));
    QVERIFY(!panel->lblNote->isHidden());
    QVERIFY(!panel->btnDtr->isEnabled());
    QVERIFY(!panel->btnRts->isEnabled());
    for (LineLamp *lamp : lamps(w))
        QVERIFY(!lamp->isEnabled());
    // A break needs no modem lines, so its button works on a pseudo-terminal while DTR and RTS do
    // not.
    QVERIFY(panel->btnBreak->isEnabled());
    // Lets the event loop run, so that a balloon or log entry arriving after the open is still
    // caught.
    QTest::qWait(100);
    QVERIFY(balloonTexts().isEmpty());
    QCOMPARE(readSettingsFile(QStringLiteral("error.log")), QByteArray());
    w.closePort();
    // Closing takes back all that the open changed: the note goes, DTR can be chosen again and
    // break cannot be sent.
    QVERIFY(panel->lblNote->isHidden());
    QVERIFY(panel->btnDtr->isEnabled());
    QVERIFY(!panel->btnBreak->isEnabled());
}

// No port is open here: the check box alone decides whether RTS can be set by hand, and DTR is not
// touched by it.
void TestLinesPanel::rtsCtsDisablesTheRtsToggle()
{
    MainWindow w;
    part<QCheckBox>(w, "chkRTSCTS")->setChecked(true);
    QVERIFY(!part<LinesPanel>(w, "linesPanel")->btnRts->isEnabled());
    QVERIFY(
        part<LinesPanel>(w, "linesPanel")->btnRts->accessibleName().contains(QStringLiteral("flow control")));
    QVERIFY(part<LinesPanel>(w, "linesPanel")->btnDtr->isEnabled());
    part<QCheckBox>(w, "chkRTSCTS")->setChecked(false);
    QVERIFY(part<LinesPanel>(w, "linesPanel")->btnRts->isEnabled());
}

void TestLinesPanel::breakHoldsSendsBackButNotTheWindow()
{
    PtyPair pty;
    MainWindow w;
    QVERIFY(openOn(w, pty));
    // Long enough to tell the cases apart: a send that waited for the break would take about 400
    // ms, twice the limit checked below.
    part<LinesPanel>(w, "linesPanel")->setBreakMs(400);
    QElapsedTimer timer;
    timer.start();
    QTest::mouseClick(part<LinesPanel>(w, "linesPanel")->btnBreak, Qt::LeftButton);
    QVERIFY(!part<LinesPanel>(w, "linesPanel")->btnBreak->isEnabled()); // one break at a time
    w.transmitBytearray("after the break");
    QVERIFY2(timer.elapsed() < 200, "the window waited for the break");
    // The send has returned, but its bytes must not reach the other end while the break lasts.
    QVERIFY(pty.readAll().isEmpty());
    // The button comes back when the break is over, and only then are the 15 held bytes expected.
    QTRY_VERIFY(part<LinesPanel>(w, "linesPanel")->btnBreak->isEnabled());
    QCOMPARE(pty.readExactly(15, 2000), QByteArray("after the break"));
    QVERIFY(balloonTexts().isEmpty());
}

void TestLinesPanel::storedStates_data()
{
    // The inside of the PortConfig element, followed by what the panel must show after loading it.
    QTest::addColumn<QByteArray>("portConfig");
    QTest::addColumn<bool>("dtr");
    QTest::addColumn<bool>("rts");
    QTest::addColumn<int>("breakMs");
    // With no element for DTR, RTS or break, both lines start on and the break is 250 ms.
    QTest::newRow("file of today's kind") << QByteArray("<rtscts>off</rtscts>") << true << true << 250;
    QTest::newRow("stored") << QByteArray("<dtr>off</dtr><rts>off</rts><break>1200</break>") << false << false
                            << 1200;
    // Only the exact text "off" turns a line off, and 1.5 is no whole number, so each value falls
    // back to its default.
    QTest::newRow("odd texts") << QByteArray("<dtr>OFF</dtr><rts></rts><break>1.5</break>") << true << true
                               << 250;
    // A number out of range is moved to the nearest bound, not replaced by the default: 99999
    // gives 5000, and 1 in the next row gives 10.
    QTest::newRow("past the bounds") << QByteArray("<break>99999</break>") << true << true << 5000;
    QTest::newRow("below the bounds") << QByteArray("<dtr>on</dtr><break>1</break>") << true << true << 10;
}

void TestLinesPanel::storedStates()
{
    QFETCH(QByteArray, portConfig);
    QFETCH(bool, dtr);
    QFETCH(bool, rts);
    QFETCH(int, breakMs);
    writeSettingsFile(QStringLiteral("Kolvane.xml"),
                      "<?xml version=\"1.0\"?><Kolvane><GUISettings><PortConfig>" + portConfig +
                          "</PortConfig></GUISettings></Kolvane>");
    {
        MainWindow w;
        QCOMPARE(part<LinesPanel>(w, "linesPanel")->btnDtr->isChecked(), dtr);
        QCOMPARE(part<LinesPanel>(w, "linesPanel")->btnRts->isChecked(), rts);
        QCOMPARE(part<LinesPanel>(w, "linesPanel")->breakMs(), breakMs);
        // Flips DTR alone, so the saved file must differ from the loaded state in DTR and keep RTS
        // and the break as shown.
        QTest::mouseClick(part<LinesPanel>(w, "linesPanel")->btnDtr, Qt::LeftButton);
        w.saveSettings();
    }
    const SettingsValues saved = parseSettingsDocument(readSettingsFile(QStringLiteral("Kolvane.xml")));
    // The values are optional, so an element left out of the saved file fails here even where the
    // default would match.
    QCOMPARE(saved.dtr, std::optional<bool>(!dtr));
    QCOMPARE(saved.rts, std::optional<bool>(rts));
    // The bounded value is what gets saved: a loaded 99999 is written back as 5000.
    QCOMPARE(saved.breakMs, std::optional<int>(breakMs));
}

// A layout written before the panel existed: the first-start layout, and one saved by a window that
// had no Lines dock (taken out before saving) with the Send panel closed.
void TestLinesPanel::oldLayoutStillRestores()
{
    QFile builtIn(QStringLiteral(":/default_layout.dat"));
    QVERIFY(builtIn.open(QIODevice::ReadOnly));
    // The built-in layout is stored as if it were the user's own, so the window takes it from the
    // settings file.
    writeSettingsFile(QStringLiteral("UILayout.dat"), builtIn.readAll());
    {
        MainWindow w;
        QVERIFY(part<QDockWidget>(w, "dockWidget_Lines")->isHidden());
        QVERIFY(!part<QDockWidget>(w, "dockWidget_Send")->isHidden());
        QVERIFY(!part<QDockWidget>(w, "dockWidget_QuickSend")->isHidden());
    }
    QByteArray old;
    {
        MainWindow w;
        w.show();
        // Leaves a mark in the saved layout: the built-in one shows Send, so finding it hidden
        // later proves that this layout was restored.
        part<QDockWidget>(w, "dockWidget_Send")->hide();
        w.removeDockWidget(part<QDockWidget>(w, "dockWidget_Lines"));
        old = packLayout(w.saveGeometry(), w.saveState());
    }
    writeSettingsFile(QStringLiteral("UILayout.dat"), old);
    MainWindow w;
    QVERIFY(part<QDockWidget>(w, "dockWidget_Send")->isHidden());
    QVERIFY(!part<QDockWidget>(w, "dockWidget_QuickSend")->isHidden());
    // The restored state says nothing of this dock, and it must stay hidden and not appear in some
    // default place.
    QVERIFY(part<QDockWidget>(w, "dockWidget_Lines")->isHidden());
    QVERIFY(!part<QAction>(w, "actionLines_Panel")->isChecked());
}

void TestLinesPanel::newLayoutKeepsThePanel()
{
    {
        MainWindow w;
        w.show();
        part<QAction>(w, "actionLines_Panel")->trigger();
        // No save is called here, so closing the window has to store the layout for the next one.
        w.close();
    }
    MainWindow w;
    // The second window is never shown, so the dock's own hidden flag is checked, not its
    // visibility.
    QVERIFY(!part<QDockWidget>(w, "dockWidget_Lines")->isHidden());
    QVERIFY(part<QAction>(w, "actionLines_Panel")->isChecked());
    QCOMPARE(w.dockWidgetArea(part<QDockWidget>(w, "dockWidget_Lines")), Qt::RightDockWidgetArea);
}

// Goes through whatever can take the focus by Tab and is not hidden, so a control added to the
// panel later is checked without a change here.
void TestLinesPanel::everyControlIsNamed()
{
    MainWindow w;
    LinesPanel *panel = part<LinesPanel>(w, "linesPanel");
    // A spin box's own line edit is spoken as the spin box.
    for (QWidget *control : panel->findChildren<QWidget *>())
        if ((control->focusPolicy() & Qt::TabFocus) && !control->isHidden() &&
            !qobject_cast<QSpinBox *>(control->parentWidget()))
            QVERIFY2(!control->accessibleName().isEmpty(), control->metaObject()->className());
    QCOMPARE(panel->lampCts->accessibleName(), QStringLiteral("CTS"));
    QCOMPARE(panel->lampCts->accessibleDescription(), QStringLiteral("off"));
    // The lamp's state must reach a screen reader too, so the spoken description has to follow
    // each change.
    panel->lampCts->setOn(true);
    QCOMPARE(panel->lampCts->accessibleDescription(), QStringLiteral("on"));
    LinesView view;
    view.note = QStringLiteral("no modem lines on this device");
    // The note is set straight from a view, without a port, and its text must also be the label's
    // spoken name.
    panel->showView(view);
    QCOMPARE(panel->lblNote->accessibleName(), view.note);
}

QTEST_MAIN(TestLinesPanel)
#include "tst_linespanel.moc"
