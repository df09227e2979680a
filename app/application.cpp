// app/application.cpp
#include "app/application.h"

#include "persist/except_logger.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace
{

// No widget here draws with OpenGL. Unless told so before the application object exists, Qt 5 makes
// every window ready for it and loads the system's GL driver at the first show: a fifth of a second
// with a software renderer, before the window can paint.
void drawWithoutOpenGl()
{
    QCoreApplication::setAttribute(Qt::AA_ForceRasterWidgets);
}

// Large blocks get mappings of their own, whatever was freed before. glibc otherwise raises that bound
// each time a large block is freed (a cleared log, a saved one), and the log's text, one block that
// doubles as it grows, is then grown by copying tens of MiB into fresh pages: a stall of about 100 ms
// while data arrives. A mapped block grows by remapping, without a copy.
void mapLargeBlocks()
{
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, 1024 * 1024);
#endif
}

int &beforeTheApplication(int &argc)
{
    drawWithoutOpenGl();
    mapLargeBlocks();
    return argc;
}

} // namespace

Application::Application(int &argc, char **argv) : QApplication(beforeTheApplication(argc), argv)
{
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        reportUnhandledException(std::current_exception());
        return false;
    }
}
