// app/application.h — the Qt application object; a failure that escapes an event handler is written
// to the error log and the event loop goes on.
#pragma once

#include <QApplication>

class Application : public QApplication
{
    Q_OBJECT
public:
    Application(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};
