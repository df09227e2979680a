// persist/layout.cpp — UILayout.dat: the window's size and the panels' arrangement, or the built-in
// default at a first start.
#include "app/mainwindow.h"

#include "persist/configpath.h"
#include "persist/layoutenvelope.h"

#include <QFile>
#include <QSaveFile>

#include <cstdio>

void MainWindow::restoreLayout()
{
    QString path = get_config_path(QStringLiteral("UILayout.dat"));
    if (!QFile::exists(path))
        path = QStringLiteral(":/default_layout.dat");
    try {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw Failure(file.errorString());
        // A layout is a few hundred bytes; anything large is not ours.
        if (file.size() > 1024 * 1024)
            throw Failure(QStringLiteral("layout file too large (%1 bytes)").arg(file.size()));
        const auto [geometry, state] = unpackLayout(file.readAll());
        restoreGeometry(geometry);
        restoreState(state);
    } catch (const Failure &e) {
        std::printf("Exception on restoreLayout, %s\n", e.message().toLocal8Bit().constData());
        std::fflush(stdout);
    }
}

void MainWindow::saveLayout()
{
    const QByteArray data = packLayout(saveGeometry(), saveState());
    QSaveFile file(get_config_path(QStringLiteral("UILayout.dat")));
    // Unbuffered: a buffered write that fails only when commit() flushes it is not reported by
    // QSaveFile, which would then put an empty file in place of the old one on a full disk.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || file.write(data) != data.size() || !file.commit())
        KOLVANE_DIAG(QStringLiteral("%1: %2").arg(QStringLiteral("UILayout.dat"), file.errorString()));
}
