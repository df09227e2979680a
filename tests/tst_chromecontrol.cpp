// The frameless window's drag and edge resize without a window: a press away from the bands moves the
// frame with the pointer, a press on a band resizes from that band and keeps it while the pointer
// leaves it, the release ends either, and always on top toggles.
#include "app/chromecontrol.h"
#include "app/chromegeometry.h"

#include <QtTest>

namespace
{

// The window of these tests: at (100, 50), 865 x 612, no smaller than 367 x 254.
const QRect WINDOW(100, 50, 865, 612);
const QSize MINIMUM(367, 254);

ChromeMove moveTo(ChromeControl &chrome, const QPoint &global, bool leftHeld = true)
{
    return chrome.moved(global - WINDOW.topLeft(), WINDOW.size(), global, leftHeld, MINIMUM);
}

} // namespace

class TestChromeControl : public QObject
{
    Q_OBJECT

private slots:
    void dragMovesTheFrameWithThePointer();
    void edgeResizeKeepsItsBand_data();
    void edgeResizeKeepsItsBand();
    void alwaysOnTopToggles();
};

void TestChromeControl::dragMovesTheFrameWithThePointer()
{
    ChromeControl chrome;
    const QPoint grab = WINDOW.topLeft() + QPoint(600, 17);
    QCOMPARE(moveTo(chrome, grab, false).cursor, std::optional<Qt::CursorShape>(Qt::ArrowCursor));
    chrome.pressed(grab, WINDOW.topLeft(), WINDOW);
    QVERIFY(chrome.dragging());
    const ChromeMove step = moveTo(chrome, grab + QPoint(40, 25));
    QCOMPARE(step.position, std::optional<QPoint>(WINDOW.topLeft() + QPoint(40, 25)));
    QVERIFY(!step.geometry);
    // Without the left button the pointer only points.
    QVERIFY(!moveTo(chrome, grab + QPoint(60, 25), false).position);
    chrome.released();
    QVERIFY(!chrome.dragging());
    QVERIFY(!moveTo(chrome, grab + QPoint(80, 25)).position);
}

void TestChromeControl::edgeResizeKeepsItsBand_data()
{
    QTest::addColumn<QPoint>("grab"); // in window coordinates
    QTest::addColumn<int>("edge");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QPoint>("delta");
    QTest::addColumn<QRect>("result");
    QTest::newRow("left in") << QPoint(2, 300) << int(LeftEdge) << int(Qt::SizeHorCursor) << QPoint(50, 9)
                             << QRect(150, 50, 815, 612);
    QTest::newRow("bottom-right out")
        << QPoint(863, 610) << int(BottomEdge | RightEdge) << int(Qt::SizeFDiagCursor) << QPoint(30, 20)
        << QRect(100, 50, 895, 632);
    QTest::newRow("top down, past the minimum") << QPoint(400, 1) << int(TopEdge) << int(Qt::SizeVerCursor)
                                                << QPoint(0, 500) << QRect(100, 408, 865, 254);
}

void TestChromeControl::edgeResizeKeepsItsBand()
{
    QFETCH(QPoint, grab);
    QFETCH(int, edge);
    QFETCH(int, cursor);
    QFETCH(QPoint, delta);
    QFETCH(QRect, result);
    ChromeControl chrome;
    const QPoint global = WINDOW.topLeft() + grab;
    QCOMPARE(moveTo(chrome, global, false).cursor, std::optional<Qt::CursorShape>(Qt::CursorShape(cursor)));
    QCOMPARE(chrome.edge(), edge);
    chrome.pressed(global, WINDOW.topLeft(), WINDOW);
    QVERIFY(chrome.resizing());
    QVERIFY(!chrome.dragging());
    // The pointer leaves the band as the edge follows it: the band and the cursor stay.
    const ChromeMove step = moveTo(chrome, global + delta);
    QVERIFY(!step.cursor);
    QVERIFY(!step.position);
    QCOMPARE(step.geometry, std::optional<QRect>(result));
    QCOMPARE(chrome.edge(), edge);
    // A second press during the resize keeps the first one's start.
    chrome.pressed(global + delta, WINDOW.topLeft(), result);
    QCOMPARE(moveTo(chrome, global + delta).geometry, std::optional<QRect>(result));
    chrome.released();
    QVERIFY(!chrome.resizing());
    QVERIFY(!moveTo(chrome, global + 2 * delta).geometry);
}

void TestChromeControl::alwaysOnTopToggles()
{
    ChromeControl chrome;
    QVERIFY(!chrome.alwaysOnTop());
    QVERIFY(chrome.toggleAlwaysOnTop());
    QVERIFY(chrome.alwaysOnTop());
    QVERIFY(!chrome.toggleAlwaysOnTop());
}

QTEST_MAIN(TestChromeControl)
#include "tst_chromecontrol.moc"
