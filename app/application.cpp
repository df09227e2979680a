// app/application.cpp
#include "app/application.h"

#include "persist/except_logger.h"

namespace
{

// No widget here draws with OpenGL. Unless told so before the application object exists, Qt 5 makes
// every window ready for it and loads the system's GL driver at the first show: a fifth of a second
// with a software renderer, before the window can paint.
int &rasterOnly(int &argc)
{
    QCoreApplication::setAttribute(Qt::AA_ForceRasterWidgets);
    return argc;
}

} // namespace

Application::Application(int &argc, char **argv) : QApplication(rasterOnly(argc), argv)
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
