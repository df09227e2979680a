// Finding in the log through the real window: Ctrl+F from anywhere opens the bar, Enter and
// Shift+Enter walk the matches with wrap-around and the counter follows, Escape closes the bar and gives
// the log the focus; the matches on screen are marked; a device that keeps sending neither moves the
// view off the match nor upsets the count, and a clear starts the count again.
#include "../tests/ptypair.h"
#include "widgets/animationswitchbutton.h"
#include "widgets/findbar.h"
#include "windowfixture.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextEdit>
#include <QToolButton>

namespace
{

// The counter once the search has nothing more to do.
QString settledCounter(MainWindow &w)
{
    const LogSearch &search = w.findControl().search();
    const bool settled = QTest::qWaitFor([&search] { return !search.finding() && search.counted(); }, 10000);
    QCoreApplication::processEvents();
    const QString counter = part<FindBar>(w, "findBar")->counter()->text();
    return settled ? counter : counter + QStringLiteral(" (still searching)");
}

// 100 received lines; every tenth one holds CR LF.
void fillLog(MainWindow &w)
{
    for (int i = 0; i < 100; ++i) {
        QByteArray bytes = QByteArray::number(i).rightJustified(3, '0');
        if (i % 10 == 5)
            bytes += "\r\n";
        w.onReceive(RxChunk{-1, bytes});
    }
}

void typeQuery(MainWindow &w, const QString &text)
{
    QLineEdit *field = part<FindBar>(w, "findBar")->textField();
    field->selectAll();
    QTest::keyClicks(field, text);
}

} // namespace

class TestFindX11 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { useTemporaryHome(); }
    void init() { forgetSettings(); }

    void keysOpenWalkAndClose();
    void barKeepsTheWindowsWidth();
    void matchCaseAndTheMenuEntry();
    void marksOnlyWhatIsOnScreen();
    void liveDataKeepsTheMatchInView();
    void clearStartsTheCountAgain();
};

void TestFindX11::keysOpenWalkAndClose()
{
    MainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.activateWindow(); // no window manager does it
    QVERIFY(QTest::qWaitForWindowActive(&w));
    fillLog(w);
    QVERIFY(part<FindBar>(w, "findBar")->isHidden());

    // From the send pane: the shortcut belongs to the whole window.
    part<QTextEdit>(w, "txtEdtInput")->setFocus();
    QTest::keyClick(part<QTextEdit>(w, "txtEdtInput"), Qt::Key_F, Qt::ControlModifier);
    QVERIFY(part<FindBar>(w, "findBar")->isVisible());
    QTRY_VERIFY(part<FindBar>(w, "findBar")->textField()->hasFocus());
    QCOMPARE(part<FindBar>(w, "findBar")->counter()->text(), QString());

    // Lower case finds the upper-case bytes; the first match below the top of the view comes first.
    part<LogEdit>(w, "txtEdtOutput")->verticalScrollBar()->setValue(0);
    QTest::keyClicks(part<FindBar>(w, "findBar")->textField(), QStringLiteral("0d 0a"));
    QCOMPARE(settledCounter(w), QStringLiteral("1 of 10"));
    QCOMPARE(part<LogEdit>(w, "txtEdtOutput")->textCursor().selectedText(), QStringLiteral("0D 0A"));
    const int first = part<LogEdit>(w, "txtEdtOutput")->textCursor().selectionStart();

    QLineEdit *field = part<FindBar>(w, "findBar")->textField();
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(settledCounter(w), QStringLiteral("2 of 10"));
    QVERIFY(part<LogEdit>(w, "txtEdtOutput")->textCursor().selectionStart() > first);
    QTest::keyClick(field, Qt::Key_Return, Qt::ShiftModifier);
    QCOMPARE(settledCounter(w), QStringLiteral("1 of 10"));
    QCOMPARE(part<LogEdit>(w, "txtEdtOutput")->textCursor().selectionStart(), first);
    QTest::keyClick(field, Qt::Key_Return, Qt::ShiftModifier);
    QCOMPARE(settledCounter(w), QStringLiteral("10 of 10"));
    // The last match is scrolled into view.
    const QRect caret = part<LogEdit>(w, "txtEdtOutput")->cursorRect();
    QVERIFY(part<LogEdit>(w, "txtEdtOutput")->viewport()->rect().contains(caret));
    QTest::keyClick(field, Qt::Key_Enter);
    QCOMPARE(settledCounter(w), QStringLiteral("1 of 10"));
    QTest::mouseClick(part<FindBar>(w, "findBar")->nextButton(), Qt::LeftButton);
    QCOMPARE(settledCounter(w), QStringLiteral("2 of 10"));

    // Nothing found: the counter says so and the field changes its look.
    typeQuery(w, QStringLiteral("0D 0A 0D"));
    QCOMPARE(settledCounter(w), QStringLiteral("0 of 0"));
    QVERIFY(field->property("nothingFound").toBool());

    field->setFocus();
    QTest::keyClick(field, Qt::Key_Escape);
    QVERIFY(part<FindBar>(w, "findBar")->isHidden());
    QTRY_VERIFY(part<LogEdit>(w, "txtEdtOutput")->hasFocus());
    QVERIFY(part<LogEdit>(w, "txtEdtOutput")->extraSelections().isEmpty());

    // Opened again, it keeps the text, all of it selected, and searches at once.
    QTest::keyClick(part<LogEdit>(w, "txtEdtOutput"), Qt::Key_F, Qt::ControlModifier);
    QVERIFY(part<FindBar>(w, "findBar")->isVisible());
    QCOMPARE(field->selectedText(), QStringLiteral("0D 0A 0D"));
    QCOMPARE(settledCounter(w), QStringLiteral("0 of 0"));
}

// The bar fits the log pane as the pane is: the window neither grows when it opens nor stays grown
// after it closes, and the bar's text and counter stay readable.
void TestFindX11::barKeepsTheWindowsWidth()
{
    MainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QTest::qWait(50); // the first layout passes
    const QSize before = w.size();
    const int paneWidth = part<LogEdit>(w, "txtEdtOutput")->width();

    QTest::keyClick(part<LogEdit>(w, "txtEdtOutput"), Qt::Key_F, Qt::ControlModifier);
    QVERIFY(part<FindBar>(w, "findBar")->isVisible());
    QTest::qWait(50);
    QCOMPARE(w.size(), before);
    QCOMPARE(part<LogEdit>(w, "txtEdtOutput")->width(), paneWidth);
    QVERIFY(part<FindBar>(w, "findBar")->geometry().right() <= w.centralWidget()->width());
    QVERIFY(part<FindBar>(w, "findBar")->closeButton()->isVisible());
    QVERIFY(part<FindBar>(w, "findBar")->closeButton()->geometry().right() <=
            part<FindBar>(w, "findBar")->contentsRect().right());
    // Where the pane has room for them, no control is squeezed below what it needs: the text field
    // takes what the others leave.
    const FindBar *bar = part<FindBar>(w, "findBar");
    if (bar->width() >= bar->minimumSizeHint().width()) {
        for (const QWidget *control :
             std::initializer_list<const QWidget *>{bar->textField(), bar->previousButton(),
                                                    bar->nextButton(), bar->matchCaseBox(), bar->counter()})
            QVERIFY2(control->width() >= control->minimumSizeHint().width(),
                     qPrintable(control->objectName()));
    }

    QTest::keyClick(part<FindBar>(w, "findBar")->textField(), Qt::Key_Escape);
    QVERIFY(part<FindBar>(w, "findBar")->isHidden());
    QTest::qWait(50);
    QCOMPARE(w.size(), before);
}

void TestFindX11::matchCaseAndTheMenuEntry()
{
    MainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.activateWindow(); // no window manager does it
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.appendOutput(QString(), QStringLiteral("Error: one"));
    w.appendOutput(QString(), QStringLiteral("error: two"));
    QVERIFY(part<QPushButton>(w, "btnMenu")->menu()->actions().contains(part<QAction>(w, "actionFind")));
    QCOMPARE(part<QAction>(w, "actionFind")->shortcut(), QKeySequence(QKeySequence::Find));
    part<QAction>(w, "actionFind")->trigger();
    QVERIFY(part<FindBar>(w, "findBar")->isVisible());
    QTest::keyClicks(part<FindBar>(w, "findBar")->textField(), QStringLiteral("error"));
    QCOMPARE(settledCounter(w), QStringLiteral("1 of 2"));
    QVERIFY(!part<FindBar>(w, "findBar")->matchCase());
    part<FindBar>(w, "findBar")->matchCaseBox()->click();
    QCOMPARE(settledCounter(w), QStringLiteral("1 of 1"));
    QCOMPARE(part<LogEdit>(w, "txtEdtOutput")->textCursor().selectedText(), QStringLiteral("error"));
    QTest::mouseClick(part<FindBar>(w, "findBar")->closeButton(), Qt::LeftButton);
    QVERIFY(part<FindBar>(w, "findBar")->isHidden());
}

// The marks are the matches on screen, the current one last in its own colour; scrolling moves them.
void TestFindX11::marksOnlyWhatIsOnScreen()
{
    MainWindow w;
    w.resize(900, 500);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.activateWindow(); // no window manager does it
    QVERIFY(QTest::qWaitForWindowActive(&w));
    for (int i = 0; i < 400; ++i)
        w.appendOutput(QString(), QStringLiteral("line %1 ok").arg(i));
    w.onFind();
    QTest::keyClicks(part<FindBar>(w, "findBar")->textField(), QStringLiteral("OK"));
    QVERIFY(settledCounter(w).endsWith(QStringLiteral(" of 400")));
    QTRY_VERIFY(!part<LogEdit>(w, "txtEdtOutput")->extraSelections().isEmpty());
    const QList<QTextEdit::ExtraSelection> marks = part<LogEdit>(w, "txtEdtOutput")->extraSelections();
    QVERIFY(marks.size() < 100);
    for (const QTextEdit::ExtraSelection &mark : marks)
        QCOMPARE(mark.cursor.selectedText(), QStringLiteral("ok"));
    QCOMPARE(marks.last().cursor.selectionStart(), w.findControl().search().current());
    QVERIFY(marks.last().format.background() != marks.first().format.background());
    QVERIFY(part<LogEdit>(w, "txtEdtOutput")
                ->viewport()
                ->rect()
                .intersects(part<LogEdit>(w, "txtEdtOutput")->cursorRect(marks.first().cursor)));

    part<LogEdit>(w, "txtEdtOutput")->verticalScrollBar()->setValue(0);
    QTRY_VERIFY(part<LogEdit>(w, "txtEdtOutput")->extraSelections().first().cursor.selectionStart() <
                marks.first().cursor.selectionStart());
    QCOMPARE(part<LogEdit>(w, "txtEdtOutput")->extraSelections().first().cursor.block().blockNumber(), 0);
}

// Lines that keep coming from the device neither scroll the view away from the current match nor
// upset its number; the count takes them in. Once the bar is closed the log follows its end again.
void TestFindX11::liveDataKeepsTheMatchInView()
{
    MainWindow w;
    w.resize(900, 500);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.activateWindow(); // no window manager does it
    QVERIFY(QTest::qWaitForWindowActive(&w));
    chooseView(w, VIEWMODE_ASCII);
    for (int i = 0; i < 200; ++i)
        w.appendOutput(QString(), i == 20 ? QStringLiteral("BOOT ok") : QStringLiteral("tick %1").arg(i));
    PtyPair pty;
    QVERIFY(pty.isValid());
    part<Combo>(w, "cmbPort")->setCurrentText(pty.slavePath());
    part<AnimationSwitchButton>(w, "asbtnOpen")->setChecked(true);
    w.onOpen(true);
    QVERIFY(w.link().isOpen());

    w.onFind();
    QTest::keyClicks(part<FindBar>(w, "findBar")->textField(), QStringLiteral("boot"));
    QCOMPARE(settledCounter(w), QStringLiteral("1 of 1"));
    QScrollBar *bar = part<LogEdit>(w, "txtEdtOutput")->verticalScrollBar();
    const int held = bar->value();
    QVERIFY(held < bar->maximum());

    quint64 written = 0;
    for (int i = 0; i < 20; ++i) { // each line shown before the next comes
        const QByteArray line = i % 5 == 0 ? QByteArray("BOOT again\n") : QByteArray("data\n");
        QVERIFY(pty.write(line));
        written += quint64(line.size());
        QTRY_COMPARE(w.logSink().receivedCount(), written);
    }
    QTRY_COMPARE_WITH_TIMEOUT(settledCounter(w), QStringLiteral("1 of 5"), 5000);
    QCOMPARE(bar->value(), held);
    QCOMPARE(part<LogEdit>(w, "txtEdtOutput")->extraSelections().last().cursor.selectedText(),
             QStringLiteral("BOOT"));
    QTest::keyClick(part<FindBar>(w, "findBar")->textField(), Qt::Key_Return);
    QCOMPARE(settledCounter(w), QStringLiteral("2 of 5"));

    w.onFindClosed();
    QVERIFY(pty.write("after\n"));
    QTRY_VERIFY(part<LogEdit>(w, "txtEdtOutput")->toPlainText().contains(QStringLiteral("after")));
    QVERIFY(bar->value() > held);
    QVERIFY(part<LogEdit>(w, "txtEdtOutput")
                ->viewport()
                ->rect()
                .contains(part<LogEdit>(w, "txtEdtOutput")->cursorRect()));
    w.onOpen(false);
}

void TestFindX11::clearStartsTheCountAgain()
{
    MainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.activateWindow(); // no window manager does it
    QVERIFY(QTest::qWaitForWindowActive(&w));
    fillLog(w);
    w.onFind();
    QTest::keyClicks(part<FindBar>(w, "findBar")->textField(), QStringLiteral("0A"));
    QVERIFY(settledCounter(w).endsWith(QStringLiteral(" of 10")));
    w.onClear();
    QCOMPARE(settledCounter(w), QStringLiteral("0 of 0"));
    QTRY_VERIFY(part<LogEdit>(w, "txtEdtOutput")->extraSelections().isEmpty());
    fillLog(w);
    QCOMPARE(settledCounter(w), QStringLiteral("0 of 10"));
    part<LogEdit>(w, "txtEdtOutput")->verticalScrollBar()->setValue(0);
    QTest::keyClick(part<FindBar>(w, "findBar")->textField(), Qt::Key_Return);
    QCOMPARE(settledCounter(w), QStringLiteral("1 of 10"));
}

QTEST_MAIN(TestFindX11)
#include "tst_x11_find.moc"
