// tests/tst_balloontip.cpp — where the balloon goes, and how a live balloon comes and goes.
#include "widgets/balloontip.h"

#include <QApplication>
#include <QBitmap>
#include <QCursor>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QTest>

// Checks the balloon in two layers. The pure placement calculation is fed fixed numbers, and live
// balloons are then shown on the primary screen and measured, clicked, timed out or replaced. The
// tests reach the live balloon through the static functions of BalloonTip, so they share one
// current balloon and one mouse pointer, and cleanup resets both after each test function and data
// row. Tests that outlive a balloon hold it in a QPointer, which turns null when the object is
// destroyed and so tells a deleted balloon from a hidden one.
class TestBalloonTip : public QObject
{
    Q_OBJECT
private slots:
    void placement_data();
    void placement();
    void liveBalloonIsPlacedAndShaped();
    void oneAtATime();
    void emptyTextsShowNothing();
    void showsItsWholeText_data();
    void showsItsWholeText();
    void closes_data();
    void closes();
    void closesOnClickOutside();
    void staysWhileUnderPointer();
    void cleanup();

private:
    static int visibleBalloons();
};

// Counts from the application's own list of top-level widgets rather than from current(), so a
// balloon that was replaced but left on the screen would still be counted.
int TestBalloonTip::visibleBalloons()
{
    int n = 0;
    // The cast gives null for other widgets, which makes the condition false and adds 0; a visible
    // balloon adds 1.
    for (QWidget *w : QApplication::topLevelWidgets())
        n += qobject_cast<BalloonTip *>(w) && w->isVisible();
    return n;
}

// Qt Test calls this by its name after each test function and each data row, also after a failed
// one, so no balloon leaks into the next test.
void TestBalloonTip::cleanup()
{
    BalloonTip::hideBalloon();
    QCursor::setPos(790, 590); // away from every balloon of these tests
}

// Each row gives the requested point, the sides the arrow must take, the balloon's corner and the
// point the arrow's tip really reaches. With the margins the balloon is 158 x 64. An arrow at the
// left has its tip 18 pixels in, so x 100 gives a corner at 82; one at the right has it 139 in, so
// 1660 gives 1799.
void TestBalloonTip::placement_data()
{
    QTest::addColumn<QPoint>("pos");
    QTest::addColumn<bool>("top");
    QTest::addColumn<bool>("left");
    QTest::addColumn<QPoint>("topLeft");
    QTest::addColumn<QPoint>("tip");
    // Available area 1920 x 1040 at the origin, size hint 150 x 40 before placement.
    QTest::newRow("top left") << QPoint(100, 100) << true << true << QPoint(82, 100) << QPoint(100, 100);
    QTest::newRow("top right") << QPoint(1800, 100) << true << false << QPoint(1660, 100)
                               << QPoint(1799, 100);
    QTest::newRow("bottom right") << QPoint(1800, 1000) << false << false << QPoint(1660, 936)
                                  << QPoint(1799, 999);
    QTest::newRow("bottom left") << QPoint(100, 1000) << false << true << QPoint(82, 936) << QPoint(100, 999);
    // These two rows pin the height where the arrow changes sides. At y 982 the balloon lies above
    // the point, with its corner at 982 - 64 = 918 and its tip on its last row, 918 + 63 = 981. At
    // y 981 it still hangs below.
    QTest::newRow("bottom when it just fits")
        << QPoint(100, 982) << false << true << QPoint(82, 918) << QPoint(100, 981);
    QTest::newRow("top one pixel higher")
        << QPoint(100, 981) << true << true << QPoint(82, 981) << QPoint(100, 981);
    // Near an edge the balloon is shifted and the tip moves with it, away from the requested
    // point. For x 5 the corner would be 5 - 18 = -13; it is held at 2, so the tip lands at 20.
    QTest::newRow("kept off the left edge")
        << QPoint(5, 100) << true << true << QPoint(2, 100) << QPoint(20, 100);
    QTest::newRow("kept off the right edge")
        << QPoint(1900, 100) << true << false << QPoint(1759, 100) << QPoint(1898, 100);
}

void TestBalloonTip::placement()
{
    QFETCH(QPoint, pos);
    QFETCH(bool, top);
    QFETCH(bool, left);
    QFETCH(QPoint, topLeft);
    QFETCH(QPoint, tip);

    const auto p = BalloonTip::placement(pos, QSize(150, 40), QRect(0, 0, 1920, 1040));
    QCOMPARE(p.arrowAtTop, top);
    QCOMPARE(p.arrowAtLeft, left);
    // The side with the arrow gets 21 pixels instead of 3, so the total stays 24 either way and
    // the height is 40 + 24 = 64 for both.
    QCOMPARE(p.margins, top ? QMargins(4, 21, 4, 3) : QMargins(4, 3, 4, 21));
    QCOMPARE(p.size, QSize(158, 64));
    QCOMPARE(p.topLeft, topLeft);

    // Start, three arrow points, three corners and back to the start; the tip is the arrow's middle.
    QCOMPARE(p.outline.elementCount(), 8);
    // With the arrow at the top its points are elements 1 to 3, so the tip is 2. With it at the
    // bottom two corners come first, the arrow is 3 to 5 and the tip is 4.
    const QPainterPath::Element t = p.outline.elementAt(top ? 2 : 4);
    QCOMPARE(p.topLeft + QPoint(int(t.x), int(t.y)), tip);
    // The outline runs through the first and last pixels, so it spans one less than the size: 157
    // x 63 for 158 x 64.
    QCOMPARE(p.outline.boundingRect(), QRectF(0, 0, 157, 63));
}

void TestBalloonTip::liveBalloonIsPlacedAndShaped()
{
    const QPoint target(100, 100);
    BalloonTip::showBalloon("Open port failed", "The port is busy.\nTry another one.", target, 5000);
    BalloonTip *b = BalloonTip::current();
    QVERIFY(b);
    QVERIFY(BalloonTip::isBalloonVisible());
    QVERIFY(b->isVisible());
    QVERIFY(b->windowFlags().testFlag(Qt::FramelessWindowHint));
    QCOMPARE(b->windowType(), Qt::Popup);
    QVERIFY(b->testAttribute(Qt::WA_DeleteOnClose));
    QCOMPARE(b->palette().color(QPalette::Window), QColor("#b8e5f1"));

    const QRect scr = QGuiApplication::primaryScreen()->availableGeometry();
    const QMargins m = b->contentsMargins();
    // The live size hint already contains the margins, while placement() adds them itself. They
    // are taken off first, or they would be counted twice.
    const auto p = BalloonTip::placement(target, b->sizeHint().shrunkBy(m), scr);
    QCOMPARE(m, p.margins);
    QCOMPARE(b->size(), p.size);
    QCOMPARE(b->pos(), p.topLeft);
    QCOMPARE(b->pos() + QPoint(18, 0), target); // the tip, arrow at the top left

    // Only the body and the arrow are shown.
    const QRegion mask = b->mask();
    QVERIFY(mask.contains(QPoint(19, 16))); // inside the arrow
    QVERIFY(mask.contains(QPoint(5, 30)));  // inside the body
    QVERIFY(!mask.contains(QPoint(30, 2))); // beside the arrow
    QVERIFY(!mask.contains(QPoint(2, 2)));  // above the body
    const QImage picture = b->grab().toImage();
    // One pixel in the lower body must have the background colour, and one in the last column the
    // darker border colour.
    QCOMPARE(picture.pixel(b->width() - 5, b->height() - 2), QColor("#b8e5f1").rgb());
    QCOMPARE(picture.pixel(b->width() - 1, 30), QColor("#b8e5f1").darker(160).rgb());
}

void TestBalloonTip::oneAtATime()
{
    BalloonTip::showBalloon("First", "one", QPoint(100, 100), 5000);
    QPointer<BalloonTip> first = BalloonTip::current();
    BalloonTip::showBalloon("Second", "two", QPoint(200, 200), 5000);
    // Checked without running the event loop: the first balloon must be destroyed by the time the
    // second call returns, not merely scheduled for deletion.
    QVERIFY(first.isNull());
    QVERIFY(BalloonTip::current());
    QCOMPARE(visibleBalloons(), 1);
}

// Two empty texts still remove the balloon that is showing, and put none in its place. A title
// alone is enough to show one.
void TestBalloonTip::emptyTextsShowNothing()
{
    BalloonTip::showBalloon("Shown", "first", QPoint(100, 100), 5000);
    QPointer<BalloonTip> shown = BalloonTip::current();
    BalloonTip::showBalloon("", "", QPoint(100, 100), 5000);
    QVERIFY(shown.isNull());
    QVERIFY(!BalloonTip::isBalloonVisible());
    QCOMPARE(visibleBalloons(), 0);

    BalloonTip::showBalloon("Title only", "", QPoint(100, 100), 5000);
    QVERIFY(BalloonTip::isBalloonVisible());
}

// The last two targets are computed from the real screen, so the corner and centre cases hold for
// whatever size the test runs on.
void TestBalloonTip::showsItsWholeText_data()
{
    const QRect scr = QGuiApplication::primaryScreen()->availableGeometry();
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QPoint>("target");
    QTest::newRow("short lines keep their breaks")
        << "2 Port(s) Found"
        << "/dev/ttyS0  n/a\n/dev/ttyUSB0  FT232R USB UART (Busy)\n"
        << QPoint(100, 100);
    QTest::newRow("title wider than the message") << "A title much wider than its message"
                                                  << "ok" << QPoint(100, 100);
    QTest::newRow("long hint wraps")
        << "Open port failed"
        << "could not open port /dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0: "
           "Permission denied\nYour account may not be in the group that owns "
           "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0 (dialout):\n"
           "sudo usermod -aG dialout $USER, then log in again."
        << QPoint(100, 100);
    QTest::newRow("long text near the bottom right corner")
        << "Send Failed" << QString("The device stopped answering. ").repeated(12)
        << QPoint(scr.width() - 20, scr.height() - 20);
    QTest::newRow("long text in the middle of the screen")
        << "Send Failed" << QString("The device stopped answering. ").repeated(12) << scr.center();
}

// Every line of both texts lies inside the balloon's body and its mask, and the balloon on the screen.
void TestBalloonTip::showsItsWholeText()
{
    QFETCH(QString, title);
    QFETCH(QString, message);
    QFETCH(QPoint, target);
    BalloonTip::showBalloon(title, message, target, 5000);
    BalloonTip *b = BalloonTip::current();
    QVERIFY(b);
    QVERIFY(QTest::qWaitForWindowExposed(b));
    const QRect scr = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY(scr.contains(b->geometry()));
    const QList<QLabel *> labels = b->findChildren<QLabel *>();
    QCOMPARE(labels.size(), 2);
    for (const QLabel *label : labels) {
        // Moves the label's text area into the balloon's coordinates, so it can be compared with
        // the balloon's contents and mask.
        const QRect text = label->contentsRect().translated(label->pos());
        QVERIFY2(b->contentsRect().contains(text), qPrintable(label->text()));
        QVERIFY(b->mask().contains(text));
        // The text laid out in the label's own width: no wider, and no taller, than the label shows.
        const int flags = label->wordWrap() ? Qt::TextWordWrap : 0;
        // The height of 100000 leaves the text free to grow downwards, while the width is the
        // label's own. The result is wider than that when a word cannot be broken to fit, and
        // taller than the label when lines are cut off, which the next two checks catch.
        const QRect laidOut =
            label->fontMetrics().boundingRect(QRect(0, 0, text.width(), 100000), flags, label->text());
        QVERIFY2(laidOut.width() <= text.width(), qPrintable(label->text()));
        QVERIFY2(laidOut.height() <= text.height(), qPrintable(label->text()));
    }
}

// Each string selects a branch in closes(). A new row needs its own branch there, or nothing
// closes the balloon within the time allowed.
void TestBalloonTip::closes_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("timeout") << "timeout";
    QTest::newRow("click on it") << "click";
    QTest::newRow("right click on the text") << "right click";
    QTest::newRow("escape") << "escape";
}

void TestBalloonTip::closes()
{
    QFETCH(QString, how);
    // Only the timeout row gets a short life. The others get 5000 ms, longer than the 2000 ms
    // waited below, so the timer cannot make them pass in place of the click or key.
    BalloonTip::showBalloon("Read Failed", "The device went away.", QPoint(100, 100),
                            how == "timeout" ? 50 : 5000);
    QPointer<BalloonTip> b = BalloonTip::current();
    QVERIFY(b);
    // The left click lands on the balloon itself, near its corner, while the right click goes to
    // the child widget found at (10, 24), so a click on the text must close it too.
    if (how == "click")
        QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, QPoint(b->width() - 3, b->height() - 3));
    else if (how == "right click")
        QTest::mouseClick(b->childAt(10, 24), Qt::RightButton);
    else if (how == "escape")
        QTest::keyClick(b, Qt::Key_Escape);

    QTRY_VERIFY_WITH_TIMEOUT(!BalloonTip::isBalloonVisible(), 2000);
    // Deletion on close is deferred to the event loop, so the pointer is polled instead of checked
    // at once.
    QTRY_VERIFY(b.isNull()); // deleted on close
    QVERIFY(!BalloonTip::current());
    BalloonTip::hideBalloon(); // nothing left to hide
    QVERIFY(!BalloonTip::isBalloonVisible());
}

void TestBalloonTip::closesOnClickOutside()
{
    QWidget window;
    window.setGeometry(400, 300, 300, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    BalloonTip::showBalloon("Invalid parameters", "Baud rate is empty.", QPoint(100, 100), 5000);
    QPointer<BalloonTip> b = BalloonTip::current();
    QVERIFY(b);
    // Sent to the native window rather than the widget, so the click takes Qt's normal window
    // event path, where an open popup gets to see it. The point is the middle of the 300 x 200
    // window, well clear of the balloon.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(150, 100));
    QVERIFY(!BalloonTip::isBalloonVisible());
    QTRY_VERIFY(b.isNull());
}

// The pointer has to be over the balloon before its 100 ms run out. After that the timeout must
// not close it, but a click still must.
void TestBalloonTip::staysWhileUnderPointer()
{
    BalloonTip::showBalloon("Send Failed", "Port closed.", QPoint(100, 100), 100);
    QPointer<BalloonTip> b = BalloonTip::current();
    QVERIFY(b);
    const QPoint inside(b->width() / 2, b->height() - 10);
    QCursor::setPos(b->mapToGlobal(inside));
    QTRY_VERIFY(b->underMouse());

    QTest::qWait(400); // well past the timeout
    QVERIFY(BalloonTip::isBalloonVisible());
    QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, inside);
    QVERIFY(!BalloonTip::isBalloonVisible());
    QTRY_VERIFY(b.isNull());
}

QTEST_MAIN(TestBalloonTip)
#include "tst_balloontip.moc"
