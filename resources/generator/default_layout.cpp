// resources/generator/default_layout.cpp — writes the built-in default layout: the real main window,
// arranged as a first start shows it (865 × 612 at (527, 234) on a 1920-pixel-wide screen, both panels
// docked on the right, the quick-send panel 435 pixels high above the send panel, which takes the rest
// of the area: 120 pixels or a little more, as the top strip and dock titles leave it), saved with
// the toolkit's own functions into our layout envelope.
// Run on an X display of 1920 × 1080:  default_layout <output file>
#include "app/mainwindow.h"
#include "widgets/combo.h"
#include "persist/layoutenvelope.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output file>\n", argv[0]);
        return 2;
    }
    QTemporaryDir home; // no stored layout may take part
    qputenv("HOME", home.path().toLocal8Bit());
    Q_INIT_RESOURCE(resources);
    QApplication app(argc, argv);
    MainWindow w;
    w.restoreState(QByteArray()); // start from the form's arrangement whatever the resource holds
    w.show();
    if (!QTest::qWaitForWindowExposed(&w))
        std::fprintf(stderr, "the window was not exposed\n");
    w.setGeometry(527, 234, 865, 612);
    // The form docks the send panel first; the default puts the quick-send panel above it.
    w.splitDockWidget(w.dockWidget_QuickSend, w.dockWidget_Send, Qt::Vertical);
    QTest::qWait(200);
    w.resizeDocks({w.dockWidget_QuickSend}, {353}, Qt::Horizontal);
    // The quick-send panel gets its 435 pixels; the send panel the rest of the area (at least 120).
    QTest::qWait(200);
    const int area = w.dockWidget_QuickSend->height() + w.dockWidget_Send->height();
    w.resizeDocks({w.dockWidget_QuickSend, w.dockWidget_Send}, {435, std::max(120, area - 435)},
                  Qt::Vertical);
    QTest::qWait(300);
    std::printf("window %dx%d, quick send %dx%d, send %dx%d\n", w.width(), w.height(),
                w.dockWidget_QuickSend->width(), w.dockWidget_QuickSend->height(), w.dockWidget_Send->width(),
                w.dockWidget_Send->height());
    QFile out(QString::fromLocal8Bit(argv[1]));
    if (!out.open(QIODevice::WriteOnly))
        return 1;
    out.write(packLayout(w.saveGeometry(), w.saveState()));
    return 0;
}
