// tests/tst_plotpanel.cpp — the Plot panel in the window: hidden at a first start and shown from the
// View menu, kept in the layout file (an older file without it still restores), recording only while
// open, reading the bytes in every view, its options stored only when they differ from their defaults,
// its controls bound to the view (pause, follow, channel toggles, the keys and the wheel), the picture
// copied as PNG, and every control named and reached by the keyboard.
#include "ptypair.h"
#include "windowfixture.h"

#include "persist/layoutenvelope.h"
#include "widgets/animationswitchbutton.h"
#include "widgets/plotpanel.h"
#include "widgets/plotview.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDockWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QSpinBox>
#include <QTreeWidget>
#include <QWheelEvent>

namespace
{

// QMainWindow stores and restores docks by object name, so a new name for this one would also cut
// it off from its place in saved layouts.
QDockWidget *plotDock(const MainWindow &w)
{
    return part<QDockWidget>(w, "dockWidget_Plot");
}

QAction *plotEntry(const MainWindow &w)
{
    return part<QAction>(w, "actionPlot_Panel");
}

} // namespace

// Each test drives a real MainWindow through its widgets and checks the plot behind them. init()
// runs before every test, so one test's settings do not reach the next. Tests about stored state
// use one window in an inner scope to write it and a second window to read it back.
class TestPlotPanel : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { useTemporaryHome(); }
    void init() { forgetSettings(); }

    void hiddenAtFirstStartAndShownFromTheViewMenu();
    void oldLayoutStillRestores();
    void newLayoutKeepsThePanel();
    void readsTheBytesInEveryView();
    void optionsStoredOnlyWhenChanged();
    void controlsMoveTheView();
    void copiesThePictureAsPng();
    void everyControlIsNamedAndReached();
};

void TestPlotPanel::hiddenAtFirstStartAndShownFromTheViewMenu()
{
    MainWindow w;
    // isHidden() and not isVisible(): before the window is shown no child is visible, so
    // isVisible() would be false for an open panel as well.
    QVERIFY(plotDock(w)->isHidden());
    QVERIFY(part<QPushButton>(w, "btnMenu")
                ->menu()
                ->findChild<QMenu *>("menuView")
                ->actions()
                .contains(plotEntry(w)));
    QVERIFY(!plotEntry(w)->isChecked());
    QVERIFY(!w.plot().recording());
    w.show();
    plotEntry(w)->trigger();
    QVERIFY(plotDock(w)->isVisible());
    QCOMPARE(plotDock(w)->windowTitle(), QStringLiteral("Plot"));
    QVERIFY(w.plot().recording());
    // Closing the dock itself goes round the menu entry, so this checks that the entry and the
    // recording follow the dock and not just the click.
    plotDock(w)->close();
    QVERIFY(!plotEntry(w)->isChecked());
    QVERIFY(!w.plot().recording());
}

// A layout written before the panel existed: the first-start layout, and one saved by a window that
// had no Plot dock with the Lines panel open.
void TestPlotPanel::oldLayoutStillRestores()
{
    // The built-in layout is put in place of the stored one, so the window restores it as it would
    // a user's own file.
    QFile builtIn(QStringLiteral(":/default_layout.dat"));
    QVERIFY(builtIn.open(QIODevice::ReadOnly));
    writeSettingsFile(QStringLiteral("UILayout.dat"), builtIn.readAll());
    {
        MainWindow w;
        QVERIFY(plotDock(w)->isHidden());
        QVERIFY(!part<QDockWidget>(w, "dockWidget_Send")->isHidden());
    }
    QByteArray old;
    {
        MainWindow w;
        w.show();
        part<QAction>(w, "actionLines_Panel")->trigger();
        // With the dock taken out before saveState(), the saved state has no record of it. Done
        // the other way round, the state would hold the Plot dock and the test would prove nothing
        // about older files.
        w.removeDockWidget(plotDock(w));
        old = packLayout(w.saveGeometry(), w.saveState());
    }
    // Written after the window above is gone, so nothing it may store on its way out can replace
    // this layout.
    writeSettingsFile(QStringLiteral("UILayout.dat"), old);
    MainWindow w;
    w.show();
    // The open Lines panel shows that the old state was really applied; a layout refused as a
    // whole could also leave the Plot dock hidden.
    QVERIFY(!part<QDockWidget>(w, "dockWidget_Lines")->isHidden());
    QVERIFY(plotDock(w)->isHidden());
    QVERIFY(!plotEntry(w)->isChecked());
    QVERIFY(!w.plot().recording());
}

void TestPlotPanel::newLayoutKeepsThePanel()
{
    {
        MainWindow w;
        w.show();
        plotEntry(w)->trigger();
        w.addDockWidget(Qt::RightDockWidgetArea, plotDock(w));
        // Closing is what stores the layout here, so it has to come after the dock is opened and
        // moved.
        w.close();
    }
    MainWindow w;
    // Checked before show(), so the panel's state must already be restored by the constructor.
    QVERIFY(!plotDock(w)->isHidden());
    QCOMPARE(w.dockWidgetArea(plotDock(w)), Qt::RightDockWidgetArea);
    w.show();
    QVERIFY(plotEntry(w)->isChecked());
    QVERIFY(w.plot().recording());
}

// The plot takes the lines in the text, HEX and Terminal views alike; pausing it leaves the log going.
void TestPlotPanel::readsTheBytesInEveryView()
{
    PtyPair pty;
    MainWindow w;
    w.show();
    plotEntry(w)->trigger();
    part<Combo>(w, "cmbPort")->setCurrentText(pty.slavePath());
    part<AnimationSwitchButton>(w, "asbtnOpen")->setChecked(true);
    w.onOpen(true);
    QVERIFY(w.link().isOpen());
    PlotPanel *panel = part<PlotPanel>(w, "plotPanel");
    // Paused before the first byte. The line count below must grow all the same: a pause holds the
    // picture, not the intake.
    QTest::mouseClick(panel->btnPause, Qt::LeftButton);
    QVERIFY(w.plot().paused());
    quint64 written = 0;
    int lines = 0;
    for (const int mode : {VIEWMODE_ASCII, VIEWMODE_HEX_UPPERCASE, VIEWMODE_TERMINAL, VIEWMODE_HEX_ASCII}) {
        chooseView(w, mode);
        // The values tell the rounds apart: the first sends temp:20 hum:40 and the fourth temp:23
        // hum:43, which is the 43 expected after the loop.
        const QByteArray bytes =
            QByteArray("temp:2") + QByteArray::number(lines) + " hum:4" + QByteArray::number(lines) + "\r\n";
        QVERIFY(pty.write(bytes));
        written += quint64(bytes.size());
        ++lines;
        // The bytes come in through the event loop, so both counts are waited for. Going on before
        // that could let a line be read in the next round's view instead of its own.
        QTRY_COMPARE(w.plot().data().lines(), qint64(lines));
        QTRY_COMPARE(w.logSink().receivedCount(), written);
    }
    // Four lines in four views must still give two channels: a label seen again adds to its
    // channel.
    QCOMPARE(w.plot().data().channels().size(), size_t(2));
    QCOMPARE(w.plot().data().channels()[1].last, 43.0f);
    QTRY_COMPARE(panel->lstChannels->topLevelItemCount(), 2);
    QCOMPARE(panel->lstChannels->topLevelItem(0)->text(0), QStringLiteral("temp"));
    QTRY_COMPARE(panel->lstChannels->topLevelItem(1)->text(1), QStringLiteral("43")); // at the next repaint
    QVERIFY(pty.write("no numbers here!\n"));
    QTRY_COMPARE(panel->lblSkipped->text(), QStringLiteral("Skipped lines: 1"));
    w.onOpen(false);
}

void TestPlotPanel::optionsStoredOnlyWhenChanged()
{
    {
        MainWindow w;
        // Saved with nothing changed, so the settings file must not mention the plot at all.
        w.saveSettings();
    }
    QVERIFY(!readSettingsFile(QStringLiteral("Kolvane.xml")).contains("Plot"));
    {
        MainWindow w;
        PlotPanel *panel = part<PlotPanel>(w, "plotPanel");
        panel->spnWindow->setValue(500);
        // Entries are chosen by their text, so the test does not depend on their order. A text
        // that is not found gives index -1 and clears the choice.
        panel->cmbWindowUnit->setCurrentIndex(panel->cmbWindowUnit->findText(QStringLiteral("points")));
        panel->cmbXAxis->setCurrentIndex(panel->cmbXAxis->findText(QStringLiteral("Receive time")));
        panel->chkYAuto->setChecked(false);
        panel->spnYMax->setValue(3.5);
        QCOMPARE(w.plot().options().window, 500);
        QVERIFY(!w.plot().options().yAuto);
        w.saveSettings();
    }
    const QByteArray stored = readSettingsFile(QStringLiteral("Kolvane.xml"));
    // Compared as one run of bytes from the opening to the closing tag, so order and indentation
    // count, and an unchanged option written among these would fail the test.
    QVERIFY(stored.contains("<Plot>\n      <Window>500</Window>\n      <WindowUnit>points</WindowUnit>\n"
                            "      <XAxis>time</XAxis>\n      <YAuto>off</YAuto>\n      <YMax>3.5</YMax>\n"
                            "    </Plot>\n"));
    MainWindow w;
    PlotPanel *panel = part<PlotPanel>(w, "plotPanel");
    QCOMPARE(panel->spnWindow->value(), 500);
    QCOMPARE(panel->cmbXAxis->currentText(), QStringLiteral("Receive time"));
    QVERIFY(!panel->chkYAuto->isChecked());
    // With the automatic range off in the file, the new window must also leave the y maximum open
    // for editing.
    QVERIFY(panel->spnYMax->isEnabled());
    QCOMPARE(w.plot().options().yMax, 3.5);
    QCOMPARE(w.plot().options().xAxis, PlotXAxis::Time);
}

void TestPlotPanel::controlsMoveTheView()
{
    PtyPair pty;
    MainWindow w;
    // A fixed size, so that the mouse positions used below do not depend on a stored or default
    // geometry.
    w.resize(1000, 800);
    w.show();
    plotEntry(w)->trigger();
    part<Combo>(w, "cmbPort")->setCurrentText(pty.slavePath());
    w.onOpen(true);
    QByteArray bytes;
    // Lines run from "0 0" to "999 -999". The two channels mirror each other, so which of them is
    // shown can be told from the y range.
    for (int i = 0; i < 1000; ++i)
        bytes += QByteArray::number(i) + ' ' + QByteArray::number(-i) + '\n';
    QVERIFY(pty.write(bytes));
    // All lines must be in before a frame is looked at; later arrivals could change the picture
    // between two measurements.
    QTRY_COMPARE(w.plot().data().lines(), qint64(1000));
    PlotPanel *panel = part<PlotPanel>(w, "plotPanel");
    PlotView *view = panel->plotView;
    // The view is already following the newest data, so there is nothing for the button to do
    // until the view is moved or paused.
    QVERIFY(!panel->btnFollow->isEnabled());

    view->setFocus();
    QTest::keyClick(view, Qt::Key_Left);
    QVERIFY(w.plot().paused());
    QTRY_VERIFY(panel->btnPause->isChecked());
    QVERIFY(panel->btnFollow->isEnabled());
    // Taken while paused, so a difference from this frame comes from the key or the mouse and not
    // from new data.
    const PlotFrame held = w.plot().frame(100);
    QTest::keyClick(view, Qt::Key_Plus);
    QVERIFY(w.plot().frame(100).x1 - w.plot().frame(100).x0 < held.x1 - held.x0);
    const double zoomed = w.plot().frame(100).x0;
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(300, 100));
    // A move reports no button of its own; the held one goes in the buttons argument, and without
    // it this would be a plain hover and not a drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(400, 100), QPointF(view->mapToGlobal(QPoint(400, 100))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view,
                            &move); // QTest's move only sets the cursor, which the offscreen platform ignores
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(400, 100));
    QVERIFY(w.plot().frame(100).x0 < zoomed); // dragged right: earlier data
    const double dragged = w.plot().frame(100).x1 - w.plot().frame(100).x0;
    // An angle delta of 120 is one notch of an ordinary wheel, in eighths of a degree.
    QWheelEvent wheel(QPointF(300, 100), QPointF(view->mapToGlobal(QPoint(300, 100))), QPoint(),
                      QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view, &wheel);
    QVERIFY(w.plot().frame(100).x1 - w.plot().frame(100).x0 < dragged); // a notch up zooms in
    // Three ways back and forth: Home resumes, Space pauses, and the follow button resumes again.
    QTest::keyClick(view, Qt::Key_Home);
    QVERIFY(!w.plot().paused());
    QTest::keyClick(view, Qt::Key_Space);
    QVERIFY(w.plot().paused());
    QTest::mouseClick(panel->btnFollow, Qt::LeftButton);
    QVERIFY(!w.plot().paused());

    // Unticked, here by the keyboard, a channel leaves the picture and its y range.
    panel->lstChannels->setFocus();
    panel->lstChannels->setCurrentItem(panel->lstChannels->topLevelItem(1));
    QTest::keyClick(panel->lstChannels, Qt::Key_Space);
    QCOMPARE(w.plot().frame(100).traces.size(), size_t(1));
    // The first channel's values start at 0, so even with a margin its range stays far above -100.
    QVERIFY(w.plot().frame(100).y0 > -100); // not down to the second channel's -999
    w.onOpen(false);
}

void TestPlotPanel::copiesThePictureAsPng()
{
    MainWindow w;
    w.show();
    plotEntry(w)->trigger();
    PlotPanel *panel = part<PlotPanel>(w, "plotPanel");
    QTest::mouseClick(panel->btnCopy, Qt::LeftButton);
    const QMimeData *mime = QApplication::clipboard()->mimeData();
    QVERIFY(mime);
    // Decoding the data checks more than its presence: a missing format or a broken picture gives
    // a null image, whose size cannot match.
    const QImage copied = QImage::fromData(mime->data(QStringLiteral("image/png")), "PNG");
    // The view's size is in logical units, so on a display scaled by 2 a view of 400 by 300 must
    // give a picture of 800 by 600.
    QCOMPARE(copied.size(), panel->plotView->size() * panel->plotView->devicePixelRatioF());
}

void TestPlotPanel::everyControlIsNamedAndReached()
{
    MainWindow w;
    w.show();
    plotEntry(w)->trigger();
    PlotPanel *panel = part<PlotPanel>(w, "plotPanel");
    QList<QWidget *> named;
    // The children of spin boxes and scroll areas are passed over: they are inner parts, and the
    // control around them carries the name.
    for (QWidget *control : panel->findChildren<QWidget *>())
        if ((control->focusPolicy() & Qt::TabFocus) && control->isVisibleTo(panel) &&
            !qobject_cast<QAbstractSpinBox *>(control->parentWidget()) &&
            !qobject_cast<QAbstractScrollArea *>(control->parentWidget())) {
            QVERIFY2(!control->accessibleName().isEmpty(), control->metaObject()->className());
            named << control;
        }
    // Tab walks the focus chain: each control is on it.
    QSet<QWidget *> chain;
    // The focus chain is a ring, so the walk ends when it is back at its start. The start itself
    // is not put in the set, hence its exception below.
    for (QWidget *at = panel->btnPause->nextInFocusChain(); at != panel->btnPause;
         at = at->nextInFocusChain())
        chain.insert(at);
    for (QWidget *control : named)
        if (control != panel->btnPause)
            QVERIFY2(chain.contains(control), qPrintable(control->accessibleName()));
    // Without these two checks, a view or list that had lost its Tab focus would drop out of the
    // loop above and the test would still pass.
    QVERIFY(named.contains(panel->plotView));
    QVERIFY(named.contains(panel->lstChannels));
}

QTEST_MAIN(TestPlotPanel)
#include "tst_plotpanel.moc"
