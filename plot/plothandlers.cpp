// plot/plothandlers.cpp — the Plot panel: a dock shown from the View menu, recording the received lines
// while it is open, repainted from a timer at most 30 times a second (never from the receive path), its
// controls bound to the plot's controller (plot/plotcontrol.h), export and copy.
#include "app/mainwindow.h"

#include "persist/savefile.h"
#include "widgets/balloontip.h"
#include "widgets/plotpanel.h"
#include "widgets/plotview.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QDockWidget>
#include <QFileDialog>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>

namespace
{

// Builds the Plot dock and ties it to the controller `_plot`, which holds the history and the view
// state. Requests from the panel and the view change `_plot` first and then call showPlot, which
// passes the new state to the widgets. Received data takes another way: a timer asks `_plot`
// whether something changed and repaints only then. Opening or closing the dock starts or stops
// both recording and timer. setupPlot has to run before the other functions, as it creates the
// widgets and the timer they use.
const int PLOT_REPAINT_MS = 34; // under 30 times a second

} // namespace

void MainWindow::setupPlot()
{
    dockWidget_Plot = new QDockWidget(QStringLiteral("Plot"), this);
    dockWidget_Plot->setObjectName(QStringLiteral("dockWidget_Plot")); // its name in the layout file
    dockWidget_Plot->setAllowedAreas(Qt::BottomDockWidgetArea | Qt::TopDockWidgetArea |
                                     Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    plotPanel = new PlotPanel(dockWidget_Plot);
    plotPanel->setObjectName(QStringLiteral("plotPanel"));
    plotPanel->plotView->setControl(&_plot);
    dockWidget_Plot->setWidget(plotPanel);
    addDockWidget(Qt::BottomDockWidgetArea, dockWidget_Plot);
    dockWidget_Plot->hide(); // shown from the menu; a stored layout that holds it shows it again

    QAction *toggle = dockWidget_Plot->toggleViewAction();
    toggle->setObjectName(QStringLiteral("actionPlot_Panel"));
    toggle->setToolTip(QStringLiteral("Show or hide the Plot panel"));
    menuView->addSeparator();
    menuView->addAction(toggle);
    // The action's checked state follows the dock's visibility, so this also catches the dock's
    // own close button and a restored layout. It must not fire before `_plotTimer` is created
    // below, since onPlotShown uses it.
    connect(toggle, &QAction::toggled, this, &MainWindow::onPlotShown);

    _plotTimer = new QTimer(this);
    _plotTimer->setInterval(PLOT_REPAINT_MS);
    connect(_plotTimer, &QTimer::timeout, this, [this] {
        // However many lines arrive within one interval, they cost a single repaint.
        if (_plot.takeChanged())
            showPlot();
    });

    PlotView *view = plotPanel->plotView;
    // This and the handlers below repaint at once instead of waiting for the timer.
    connect(plotPanel, &PlotPanel::pauseClicked, this, [this](bool paused) {
        _plot.setPaused(paused);
        showPlot();
    });
    connect(plotPanel, &PlotPanel::followClicked, this, [this] {
        _plot.follow();
        showPlot();
    });
    connect(view, &PlotView::pauseToggleRequested, this, [this] {
        _plot.setPaused(!_plot.paused());
        showPlot();
    });
    connect(view, &PlotView::zoomRequested, this, [this](double at, double factor) {
        _plot.zoom(at, factor);
        showPlot();
    });
    connect(view, &PlotView::panRequested, this, [this](double fraction) {
        _plot.pan(fraction);
        showPlot();
    });
    connect(plotPanel, &PlotPanel::channelToggled, this, [this](int channel, bool shown) {
        _plot.setChannelShown(channel, shown);
        showPlot();
    });
    connect(plotPanel, &PlotPanel::optionsChanged, this, &MainWindow::onPlotOptionsChanged);
    connect(plotPanel, &PlotPanel::clearClicked, this, &MainWindow::onPlotClear);
    connect(plotPanel, &PlotPanel::exportClicked, this, &MainWindow::onPlotExport);
    connect(plotPanel, &PlotPanel::copyClicked, this, &MainWindow::onPlotCopy);
    // Gives the panel its first state; the timer is not running yet.
    showPlot();
}

// Open, the panel records and repaints; closed, it keeps its history and takes nothing more.
void MainWindow::onPlotShown(bool open)
{
    _plot.setRecording(open);
    if (open) {
        _plotTimer->start();
        showPlot();
    } else {
        _plotTimer->stop();
    }
}

void MainWindow::showPlot()
{
    plotPanel->showView(_plot.panelView());
    // update() only schedules a paint, so several calls before the next pass of the event loop are
    // merged into one.
    plotPanel->plotView->update();
}

void MainWindow::setPlotOptions(const PlotOptions &options)
{
    _plot.setOptions(options);
    // The options are read back from `_plot`, so the panel shows what the controller holds and not
    // merely what was passed in.
    plotPanel->setOptions(_plot.options());
    showPlot();
}

void MainWindow::onPlotOptionsChanged()
{
    // The opposite direction to setPlotOptions: here the panel is the source.
    _plot.setOptions(plotPanel->options());
    showPlot();
}

void MainWindow::onPlotClear()
{
    _plot.clear();
    showPlot();
}

void MainWindow::onPlotExport()
{
    const QString path = QFileDialog::getSaveFileName(defaultStyleWidget, QStringLiteral("Export plot as"),
                                                      QDir::currentPath() + QStringLiteral("/plot.csv"),
                                                      QStringLiteral("CSV files (*.csv);;All files (*.*)"));
    // The path is empty when the dialog was cancelled.
    if (path.isEmpty())
        return;
    QString error;
    // csvPieces returns a function that yields the header, then the lines in pieces, then an empty
    // array once it has passed the last line, so the CSV is never built whole in memory. It reads
    // `_plot` as it goes, so `_plot` must outlive the save.
    if (!saveFileAtomically(path, _plot.csvPieces(), &error))
        BalloonTip::showBalloon(QStringLiteral("Export failed"), QStringLiteral("%1: %2").arg(path, error),
                                plotPanel->btnExport->mapToGlobal(QPoint(20, 20)));
}

void MainWindow::onPlotCopy()
{
    const QImage image = plotPanel->plotView->picture();
    QByteArray png;
    // The buffer writes into `png`, so the image has to be saved before `png` is handed to the
    // mime data.
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    auto *mime = new QMimeData;
    mime->setImageData(image);
    // Offers ready PNG bytes beside the image, for programs that ask for that format by name.
    mime->setData(QStringLiteral("image/png"), png);
    // The clipboard takes ownership of `mime`, so it is not deleted here.
    QApplication::clipboard()->setMimeData(mime);
}
