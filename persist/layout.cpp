// persist/layout.cpp — UILayout.dat: the window's size and the panels' arrangement, or the built-in
// default at a first start.
#include "app/mainwindow.h"

#include "persist/configpath.h"
#include "persist/layoutenvelope.h"
#include "persist/savefile.h"
#include "persist/settingsfile.h"

#include <QFile>

namespace
{

QByteArray builtInLayout()
{
    QFile file(QStringLiteral(":/default_layout.dat"));
    if (!file.open(QIODevice::ReadOnly))
        throw Failure(file.errorString());
    return file.readAll();
}

} // namespace

void MainWindow::restoreLayout()
{
    const QString path = get_config_path(QStringLiteral("UILayout.dat"));
    try {
        // A layout is a few hundred bytes; anything large is not ours.
        const auto [geometry, state] =
            unpackLayout(QFile::exists(path) ? readSettingsFile(path, 1024 * 1024) : builtInLayout());
        restoreGeometry(geometry);
        restoreState(state);
    } catch (const Failure &e) {
        // The one diagnostic without a line number: its text says where it came from.
        printDiagnosticLine(QStringLiteral("Exception on restoreLayout, ") + e.message());
    }
}

void MainWindow::saveLayout()
{
    const QByteArray data = packLayout(saveGeometry(), saveState());
    QString error;
    if (!saveFileAtomically(get_config_path(QStringLiteral("UILayout.dat")), data, &error))
        KOLVANE_DIAG(QStringLiteral("UILayout.dat: %1").arg(error));
}
