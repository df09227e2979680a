// tests/windowparts.h — a part of the main window, found as a UI test finds it: by its object name.
#pragma once

#include <QApplication>
#include <QList>
#include <QMainWindow>
#include <QObject>
#include <QWidget>

// The one T named `name` in the window. The menus and the dialogs' parent have no parent, so that the
// window's style sheet does not reach them: a part not in the window is looked for in the top-level
// widgets that are not main windows. None, or more than one, stops the test: a renamed part must
// not pass unnoticed.
template <class T> T *part(const QObject &window, const char *name)
{
    const QString wanted = QString::fromLatin1(name);
    QList<T *> found = window.findChildren<T *>(wanted);
    if (found.isEmpty())
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (qobject_cast<QMainWindow *>(top))
                continue;
            if (T *self = qobject_cast<T *>(top); self && top->objectName() == wanted)
                found << self;
            found << top->findChildren<T *>(wanted);
        }
    if (found.size() != 1)
        qFatal("%d parts named %s of type %s in the window", int(found.size()), name,
               T::staticMetaObject.className());
    return found.first();
}
