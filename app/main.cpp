// app/main.cpp — program start: error log first, then resources, fonts, the application and the window.
#include "app/application.h"
#include "app/mainwindow.h"
#include "persist/except_logger.h"

int main(int argc, char *argv[])
{
    installExceptLogger();
    try {
        Q_INIT_RESOURCE(resources);
        Application app(argc, argv);
        MainWindow window;
        window.show();
        app.exec();
    } catch (...) {
        // A failure during start, before the event loop, is logged and the start ends there.
        reportUnhandledException(std::current_exception());
        return 1;
    }
    return 0;
}
