// serial/portdiscovery.cpp — the port selector's list: the ports present, their descriptions and busy
// marks, and the remote ports used before, marked as remote; rebuilt on every press and by the refresh
// button.
#include "app/mainwindow.h"

#include "serial/portlist.h"
#include "serial/portprobe.h"
#include "widgets/balloontip.h"
#include "widgets/combo.h"

#include <QAbstractItemView>
#include <QFontMetrics>

std::pair<int, QString> MainWindow::onEnumPorts()
{
    const QString remembered = cmbPort->currentText();
    cmbPort->clear();
    int count = 0;
    QString info;
    for (const PortRecord &record : listPorts()) {
        QString entry = record.device + QStringLiteral("  ") + record.description;
        if (isPortBusy(record.device))
            entry += QStringLiteral(" (Busy)");
        cmbPort->addItem(entry);
        // The listing's word for a port whose device names itself nowhere, as a built-in UART does.
        if (record.description == QLatin1String("n/a")) {
            const QString meaning = QStringLiteral("n/a: the system gives no description of this port");
            cmbPort->setItemData(cmbPort->count() - 1, meaning, Qt::ToolTipRole);
            cmbPort->setItemData(cmbPort->count() - 1, meaning, Qt::AccessibleDescriptionRole);
        }
        info += entry + QLatin1Char('\n');
        ++count;
    }
    const QString remoteMeaning = QStringLiteral("a remote port, used before");
    for (const QString &url : _link.remotePorts().ports()) {
        cmbPort->addItem(url + QStringLiteral("  (remote)"));
        cmbPort->setItemData(cmbPort->count() - 1, remoteMeaning, Qt::ToolTipRole);
        cmbPort->setItemData(cmbPort->count() - 1, remoteMeaning, Qt::AccessibleDescriptionRole);
    }
    fixComboViewSize(cmbPort);
    const int index = cmbPort->findText(remembered, Qt::MatchContains);
    if (index >= 0)
        cmbPort->setCurrentIndex(index);
    else
        cmbPort->setCurrentText(QString());
    return {count, info};
}

// Read only: the port may be held by another program, whose line settings and exclusive flag must
// not change because our list was opened.
bool MainWindow::isPortBusy(const QString &port)
{
    return isPortInUse(port);
}

void MainWindow::onRefreshPorts()
{
    const auto [count, info] = onEnumPorts();
    BalloonTip::showBalloon(QStringLiteral("%1 Port(s) Found").arg(count), info, portAnchor());
}

void MainWindow::onPortChanged(const QString &text)
{
    const int space = text.indexOf(QLatin1Char(' '));
    if (space > 0)
        cmbPort->setCurrentText(text.left(space));
}

void MainWindow::fixComboViewSize(QComboBox *widget)
{
    const QFontMetrics metrics(widget->font());
    int widest = 0;
    for (int i = 0; i < widget->count(); ++i)
        widest = std::max(widest, metrics.horizontalAdvance(widget->itemText(i)));
    widget->view()->setFixedWidth(widest + 44);
}
