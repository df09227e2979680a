// tests/windowfixture.h — what every test of the main window needs: a private settings folder (HOME
// points at a temporary folder for the whole test process; on Windows the folder is beside the
// executable, and each suite's executable has a folder of its own) and the compiled-in resources.
#pragma once

#include "app/mainwindow.h"
#include "persist/configpath.h"
#include "widgets/balloontip.h"
#include "widgets/combo.h"
#include "windowparts.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

inline void initResources()
{
    Q_INIT_RESOURCE(resources);
}

// Call first in initTestCase: the settings folder is decided once per process.
inline QString useTemporaryHome()
{
    static QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    initResources();
    return home.path();
}

inline QString settingsFolder()
{
    return config_root();
}

// A stored file (Kolvane.xml, UILayout.dat, ...) as the next window finds it, and as the last one left it.
inline void writeSettingsFile(const QString &name, const QByteArray &bytes)
{
    QDir().mkpath(settingsFolder());
    QFile file(settingsFolder() + QLatin1Char('/') + name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

inline QByteArray readSettingsFile(const QString &name)
{
    QFile file(settingsFolder() + QLatin1Char('/') + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Removes every stored file, so the next window starts as on a first start.
inline void forgetSettings()
{
    QDir(settingsFolder()).removeRecursively();
}

// The texts of the live balloon: title and message; empty when none is shown.
inline QStringList balloonTexts()
{
    QStringList texts;
    if (BalloonTip *balloon = BalloonTip::current())
        for (const QLabel *label : balloon->findChildren<QLabel *>())
            texts << label->text();
    return texts;
}

// Chooses a view in the View menu, as the user does: among the view entries, which are one group (the
// menu's options beside them are not).
inline void chooseView(MainWindow &w, int mode)
{
    for (QAction *action : part<QPushButton>(w, "btnMenu")->menu()->findChild<QMenu *>("menuView")->actions())
        if (action->actionGroup() && action->data().toInt() == mode)
            action->trigger();
}

// The send options menu's entry for a quick-send mode code; nullptr when the menu has none.
inline QAction *sendOptionsEntry(const MainWindow &w, const QString &code)
{
    for (QAction *action : part<QMenu>(w, "menuSendOpt")->actions())
        if (action->data().toString() == code)
            return action;
    return nullptr;
}

// Gives a quick-send row a mode as the user does: its mode button opens the send options menu, and a
// click on the entry chooses it and closes the menu.
inline void chooseQuickSendMode(MainWindow &w, int row, const QString &code)
{
    w.onQuickSendOptions(row);
    QMenu *menu = part<QMenu>(w, "menuSendOpt");
    QVERIFY(menu->isVisible());
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(sendOptionsEntry(w, code)).center());
    QVERIFY(!menu->isVisible());
}
