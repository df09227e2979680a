// The frameless window's arithmetic without a window: which edge band the pointer is in, the cursor it
// shows, and the rectangle an edge drag gives, up to the window's minimum size.
#include "app/chromegeometry.h"

#include <QtTest>

// Checks the two halves of resizing a frameless window by its edges: finding the edge or corner
// under a point, with its cursor, and working out the rectangle after a drag. Edges are bit flags,
// and a corner is two of them joined, so the area found in the first half is what the second
// takes. The tables hold the points on both sides of each limit, where an error of one pixel would
// show.
class TestChromeGeometry : public QObject
{
    Q_OBJECT

private slots:
    void edgeBands_data();
    void edgeBands();
    void edgeResize_data();
    void edgeResize();
};

void TestChromeGeometry::edgeBands_data()
{
    // On a window of 865 x 612.
    QTest::addColumn<QPoint>("pos");
    QTest::addColumn<int>("area");
    QTest::addColumn<int>("cursor");
    QTest::newRow("inside") << QPoint(400, 300) << int(NoEdge) << int(Qt::ArrowCursor);
    // The top band is rows 0 to 3 and the bottom one rows 608 to 611, four each.
    QTest::newRow("last top row") << QPoint(400, 3) << int(TopEdge) << int(Qt::SizeVerCursor);
    QTest::newRow("below the top band") << QPoint(400, 4) << int(NoEdge) << int(Qt::ArrowCursor);
    QTest::newRow("first bottom row") << QPoint(400, 608) << int(BottomEdge) << int(Qt::SizeVerCursor);
    QTest::newRow("above the bottom band") << QPoint(400, 607) << int(NoEdge) << int(Qt::ArrowCursor);
    // The left band is five columns, 0 to 4, one wider than the right one, 861 to 864.
    QTest::newRow("fifth left column") << QPoint(4, 300) << int(LeftEdge) << int(Qt::SizeHorCursor);
    QTest::newRow("right of the left band") << QPoint(5, 300) << int(NoEdge) << int(Qt::ArrowCursor);
    QTest::newRow("first right column") << QPoint(861, 300) << int(RightEdge) << int(Qt::SizeHorCursor);
    QTest::newRow("left of the right band") << QPoint(860, 300) << int(NoEdge) << int(Qt::ArrowCursor);
    // Opposite corners share a diagonal cursor: top-left with bottom-right, top-right with
    // bottom-left.
    QTest::newRow("top-left") << QPoint(0, 0) << int(TopEdge | LeftEdge) << int(Qt::SizeFDiagCursor);
    QTest::newRow("top-right") << QPoint(864, 0) << int(TopEdge | RightEdge) << int(Qt::SizeBDiagCursor);
    QTest::newRow("bottom-left") << QPoint(0, 611) << int(BottomEdge | LeftEdge) << int(Qt::SizeBDiagCursor);
    QTest::newRow("bottom-right") << QPoint(864, 611) << int(BottomEdge | RightEdge)
                                  << int(Qt::SizeFDiagCursor);
}

void TestChromeGeometry::edgeBands()
{
    QFETCH(QPoint, pos);
    QFETCH(int, area);
    QFETCH(int, cursor);
    QCOMPARE(edgeArea(pos, QSize(865, 612)), area);
    // The cursor is asked for with the expected area, so this checks edgeCursor() apart from
    // edgeArea().
    QCOMPARE(int(edgeCursor(area)), cursor);
}

void TestChromeGeometry::edgeResize_data()
{
    // The window is at (100, 50), 865 x 612, and may not become smaller than 367 x 254.
    QTest::addColumn<int>("area");
    QTest::addColumn<QPoint>("delta");
    QTest::addColumn<QRect>("result");
    // Movement along an edge is ignored: the 7 has no effect, while -30 moves the top from 50 to
    // 20 and the height grows to 642.
    QTest::newRow("top up") << int(TopEdge) << QPoint(7, -30) << QRect(100, 20, 865, 642);
    QTest::newRow("bottom down") << int(BottomEdge) << QPoint(7, 30) << QRect(100, 50, 865, 642);
    QTest::newRow("left in") << int(LeftEdge) << QPoint(50, 9) << QRect(150, 50, 815, 612);
    QTest::newRow("right out") << int(RightEdge) << QPoint(40, 9) << QRect(100, 50, 905, 612);
    QTest::newRow("top-left") << int(TopEdge | LeftEdge) << QPoint(-10, -20) << QRect(90, 30, 875, 632);
    QTest::newRow("top-right") << int(TopEdge | RightEdge) << QPoint(10, 20) << QRect(100, 70, 875, 592);
    QTest::newRow("bottom-left") << int(BottomEdge | LeftEdge) << QPoint(10, 20) << QRect(110, 50, 855, 632);
    QTest::newRow("bottom-right") << int(BottomEdge | RightEdge) << QPoint(-10, -20)
                                  << QRect(100, 50, 855, 592);
    QTest::newRow("no edge") << int(NoEdge) << QPoint(10, 20) << QRect(100, 50, 865, 612);
    // Past the minimum the dragged edge stops and the opposite one stays.
    QTest::newRow("left to the minimum") << int(LeftEdge) << QPoint(498, 0) << QRect(598, 50, 367, 612);
    // The left edge can move in by 865 - 367 = 498 at most, to x = 598. Dragging further gives the
    // same rectangle, so the right edge doesn't move.
    QTest::newRow("left past the right edge") << int(LeftEdge) << QPoint(2000, 0) << QRect(598, 50, 367, 612);
    // The same for the height: 612 - 254 = 358, and the top stops at 50 + 358 = 408.
    QTest::newRow("top past the minimum") << int(TopEdge) << QPoint(0, 400) << QRect(100, 408, 865, 254);
    QTest::newRow("right past the minimum") << int(RightEdge) << QPoint(-600, 0) << QRect(100, 50, 367, 612);
    QTest::newRow("bottom past the top edge")
        << int(BottomEdge) << QPoint(0, -900) << QRect(100, 50, 865, 254);
    // Each direction is limited on its own: the width stops at 367 while the height still follows
    // the drag, 612 - 8 = 604.
    QTest::newRow("bottom-right, one side past")
        << int(BottomEdge | RightEdge) << QPoint(-600, -8) << QRect(100, 50, 367, 604);
    QTest::newRow("top-left, both past")
        << int(TopEdge | LeftEdge) << QPoint(900, 900) << QRect(598, 408, 367, 254);
}

// The delta is the whole movement since the drag began, applied to the starting rectangle, not a
// step from the last one.
void TestChromeGeometry::edgeResize()
{
    QFETCH(int, area);
    QFETCH(QPoint, delta);
    QFETCH(QRect, result);
    QCOMPARE(resizedRect(QRect(100, 50, 865, 612), area, delta, QSize(367, 254)), result);
}

// No application object is made; these functions work on plain points, sizes and rectangles.
QTEST_APPLESS_MAIN(TestChromeGeometry)
#include "tst_chromegeometry.moc"
