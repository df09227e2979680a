// widgets/plotpanel.cpp — the Plot panel's controls and how a PlotPanelView sets them.
#include "widgets/plotpanel.h"
#include "app/theme.h"
#include "app/tooltipname.h"
#include "widgets/plotview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>

#include <cfloat>
#include <cmath>

namespace
{

// New QPushButtons are not checkable, so a button that toggles, such as Pause, must be made so by
// the caller. The parent owns the button and deletes it.
QPushButton *panelButton(const QString &text, const QString &tip, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(22);
    setTip(button, tip);
    return button;
}

// The pixmap starts transparent because a new QPixmap holds undefined pixels. The bar covers
// columns 1 to 12 and rows 5 to 8 of the 14 by 14 icon, so it reads as a piece of a line.
// `QColor::fromRgb` ignores the alpha byte, so a plain 0xRRGGBB value gives an opaque bar.
QIcon swatch(quint32 rgb)
{
    QPixmap pixmap(14, 14);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.fillRect(QRect(1, 5, 12, 4), QColor::fromRgb(rgb));
    return QIcon(pixmap);
}

// NaN stands for "no value" and shows as a dash. Seven significant digits hide the noise of
// widening a float to double: 0.1f becomes 0.10000000149 as a double but still reads "0.1".
QString valueText(float value)
{
    return std::isnan(value) ? QStringLiteral("\u2013") : QString::number(double(value), 'g', 7);
}

// The range must be set because a new QDoubleSpinBox stops at 99.99. The box rounds what it is
// given to three decimals, so 0.12345 is held, and read back by options(), as 0.123. The maximum
// width keeps the long range from widening the row.
QDoubleSpinBox *limitBox(const QString &tip, QWidget *parent)
{
    auto *box = new QDoubleSpinBox(parent);
    box->setRange(-1e12, 1e12);
    box->setDecimals(3);
    box->setMinimumWidth(80);
    box->setMaximumWidth(110);
    setTip(box, tip);
    return box;
}

} // namespace

PlotPanel::PlotPanel(QWidget *parent) : QWidget(parent)
{
    setStyleSheet(QStringLiteral("QPushButton{padding:3px 10px;}QPushButton:checked{background-color:%1;}")
                      .arg(QLatin1String(ThemeColor::ACTIVE)));
    plotView = new PlotView(this);
    plotView->setObjectName(QStringLiteral("plotView"));
    btnPause = panelButton(QStringLiteral("Pause"), QStringLiteral("Pause the plot (the log goes on)"), this);
    // Being checkable, the button has already flipped when `clicked` fires, so `pauseClicked`
    // carries the new state, not the old one.
    btnPause->setCheckable(true);
    btnFollow = panelButton(QStringLiteral("Follow"), QStringLiteral("Follow the newest data (Home)"), this);
    btnClear = panelButton(QStringLiteral("Clear"), QStringLiteral("Clear the plot's history"), this);
    btnExport = panelButton(QStringLiteral("Export CSV\u2026"),
                            QStringLiteral("Export the whole history as CSV"), this);
    btnCopy = panelButton(QStringLiteral("Copy PNG"), QStringLiteral("Copy the picture as PNG"), this);

    spnWindow = new QSpinBox(this);
    // The spin box holds any value to this range, so the window that options() returns lies within
    // it too.
    spnWindow->setRange(PlotControl::WINDOW_MIN, PlotControl::WINDOW_MAX);
    spnWindow->setMinimumWidth(70);
    spnWindow->setMaximumWidth(100);
    setTip(spnWindow, QStringLiteral("Window followed"));
    cmbWindowUnit = new QComboBox(this);
    // The enum value travels as item data. options() and setOptions() go through that data, never
    // the row number, so entries can be reordered or reworded without changing what a choice
    // means.
    cmbWindowUnit->addItem(QStringLiteral("seconds"), int(PlotWindowUnit::Seconds));
    cmbWindowUnit->addItem(QStringLiteral("points"), int(PlotWindowUnit::Points));
    setTip(cmbWindowUnit, QStringLiteral("Window followed in"));
    cmbXAxis = new QComboBox(this);
    cmbXAxis->addItem(QStringLiteral("Sample index"), int(PlotXAxis::Index));
    cmbXAxis->addItem(QStringLiteral("Receive time"), int(PlotXAxis::Time));
    setTip(cmbXAxis, QStringLiteral("X axis"));
    chkYAuto = new QCheckBox(QStringLiteral("Auto Y"), this);
    setTip(chkYAuto, QStringLiteral("Y axis fits the data on screen"));
    spnYMin = limitBox(QStringLiteral("Y axis lowest value"), this);
    spnYMax = limitBox(QStringLiteral("Y axis highest value"), this);

    lstChannels = new QTreeWidget(this);
    lstChannels->setObjectName(QStringLiteral("lstPlotChannels"));
    lstChannels->setColumnCount(2);
    lstChannels->setHeaderLabels({QStringLiteral("Channel"), QStringLiteral("Last")});
    lstChannels->setRootIsDecorated(false);
    lstChannels->setUniformRowHeights(true);
    // A stretched last section would override the resize mode set for column 1. With it off, the
    // names take the spare width and the values get just what their text needs.
    lstChannels->header()->setStretchLastSection(false);
    lstChannels->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    lstChannels->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    lstChannels->setMinimumWidth(170);
    lstChannels->setMaximumWidth(260);
    setTip(lstChannels, QStringLiteral("Channels: Space shows or hides the current one"));
    lstChannels->setStyleSheet(QStringLiteral("QTreeWidget{background:white;}"));
    lblSkipped = new QLabel(this);
    lblSkipped->setObjectName(QStringLiteral("lblPlotSkipped"));
    lblSkipped->setFocusPolicy(Qt::TabFocus); // read out when reached

    auto *controls = new QHBoxLayout;
    // The static_casts give the braced list one element type; pointers to different classes would
    // not deduce.
    controls->setSpacing(4);
    for (QWidget *w : {static_cast<QWidget *>(btnPause), static_cast<QWidget *>(btnFollow),
                       static_cast<QWidget *>(btnClear)})
        controls->addWidget(w);
    controls->addSpacing(8);
    auto *windowLabel = new QLabel(QStringLiteral("Window"), this);
    windowLabel->setBuddy(spnWindow);
    controls->addWidget(windowLabel);
    controls->addWidget(spnWindow);
    controls->addWidget(cmbWindowUnit);
    controls->addSpacing(8);
    auto *xLabel = new QLabel(QStringLiteral("X"), this);
    xLabel->setBuddy(cmbXAxis);
    controls->addWidget(xLabel);
    controls->addWidget(cmbXAxis);
    controls->addSpacing(8);
    controls->addWidget(chkYAuto);
    controls->addWidget(spnYMin);
    controls->addWidget(new QLabel(QStringLiteral("to"), this));
    controls->addWidget(spnYMax);
    controls->addStretch(1);
    controls->addWidget(btnExport);
    controls->addWidget(btnCopy);

    auto *side = new QVBoxLayout;
    side->setSpacing(4);
    side->addWidget(lstChannels, 1);
    side->addWidget(lblSkipped);
    auto *body = new QHBoxLayout;
    body->setSpacing(4);
    // The stretch gives spare width to the plot, while the channel list's maximum width caps the
    // side column.
    body->addWidget(plotView, 1);
    body->addLayout(side);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    layout->addLayout(controls);
    layout->addLayout(body, 1);
    // The keyboard's order follows the eye: the controls, the plot, the channels.
    setTabOrder(btnCopy, plotView);
    // `setTabOrder` links one pair at a time, so the calls form a chain and must run in this
    // order: each starts from the widget the one before ended with.
    setTabOrder(plotView, lstChannels);
    setTabOrder(lstChannels, lblSkipped);

    // `clicked` fires when the user works the button, not on `setChecked`, so showView() can set
    // the Pause state without sending a request back.
    connect(btnPause, &QPushButton::clicked, this, &PlotPanel::pauseClicked);
    connect(btnFollow, &QPushButton::clicked, this, &PlotPanel::followClicked);
    connect(btnClear, &QPushButton::clicked, this, &PlotPanel::clearClicked);
    connect(btnExport, &QPushButton::clicked, this, &PlotPanel::exportClicked);
    connect(btnCopy, &QPushButton::clicked, this, &PlotPanel::copyClicked);
    // `optionsChanged` carries no values; a receiver reads them all through options(). Keyboard
    // tracking is on by default in spin boxes, so typing a number can send the signal for
    // intermediate values as well.
    connect(spnWindow, qOverload<int>(&QSpinBox::valueChanged), this, &PlotPanel::optionsChanged);
    connect(cmbWindowUnit, qOverload<int>(&QComboBox::currentIndexChanged), this, &PlotPanel::optionsChanged);
    connect(cmbXAxis, qOverload<int>(&QComboBox::currentIndexChanged), this, &PlotPanel::optionsChanged);
    // The limits are enabled or disabled before the signal goes out, so a receiver finds the
    // controls already consistent.
    connect(chkYAuto, &QCheckBox::toggled, this, [this] {
        showYLimits();
        emit optionsChanged();
    });
    connect(spnYMin, qOverload<double>(&QDoubleSpinBox::valueChanged), this, &PlotPanel::optionsChanged);
    connect(spnYMax, qOverload<double>(&QDoubleSpinBox::valueChanged), this, &PlotPanel::optionsChanged);
    connect(lstChannels, &QTreeWidget::itemChanged, this, &PlotPanel::onChannelChanged);
    connect(plotView, &PlotView::followRequested, this, &PlotPanel::followClicked);

    // This comes after the connections, yet sends no `optionsChanged`, as setOptions() blocks the
    // controls' signals. It also gives the Y limits their first enabled state.
    setOptions(PlotOptions());
}

QSize PlotPanel::sizeHint() const
{
    return QSize(900, 340); // room for a readable plot when the panel first opens
}

// Brings the controls in line with the view without sending requests. Rows are reused, so
// selection and scroll position survive frequent refreshes. Row c must stand for channel c,
// because onChannelChanged() reports the row's index as the channel.
void PlotPanel::showView(const PlotPanelView &view)
{
    btnPause->setChecked(view.paused);
    btnFollow->setEnabled(view.paused);
    // Every `setText` or `setCheckState` below would raise `itemChanged`, and a change in column 0
    // would come back as a `channelToggled` the user never made.
    const QSignalBlocker blocker(lstChannels);
    // Surplus rows go from the end, which leaves the indexes of the others alone.
    // `takeTopLevelItem` hands the item over to the caller, hence the delete.
    while (lstChannels->topLevelItemCount() > int(view.channels.size()))
        delete lstChannels->takeTopLevelItem(lstChannels->topLevelItemCount() - 1);
    for (int c = 0; c < int(view.channels.size()); ++c) {
        const PlotChannelRow &row = view.channels[size_t(c)];
        QTreeWidgetItem *item = lstChannels->topLevelItem(c);
        if (!item) {
            item = new QTreeWidgetItem(lstChannels);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        }
        // The swatch is rebuilt together with a changed name, so a refresh that brings new values
        // alone draws no pixmaps.
        if (item->text(0) != row.name) {
            item->setText(0, row.name);
            item->setIcon(0, swatch(row.rgb));
        }
        item->setText(1, valueText(row.last));
        const Qt::CheckState state = row.shown ? Qt::Checked : Qt::Unchecked;
        if (item->checkState(0) != state)
            item->setCheckState(0, state);
    }
    lblSkipped->setText(QStringLiteral("Skipped lines: %1").arg(view.skipped));
    // The label takes the keyboard focus, so its accessible name has to follow the text for a
    // screen reader to read out the current count.
    lblSkipped->setAccessibleName(lblSkipped->text());
}

PlotOptions PlotPanel::options() const
{
    PlotOptions options;
    options.window = spnWindow->value();
    options.windowUnit = PlotWindowUnit(cmbWindowUnit->currentData().toInt());
    options.xAxis = PlotXAxis(cmbXAxis->currentData().toInt());
    options.yAuto = chkYAuto->isChecked();
    options.yMin = spnYMin->value();
    options.yMax = spnYMax->value();
    return options;
}

// The controls may adjust what they get: spin boxes clamp to their range and round to their
// decimals, so options() can differ slightly from the argument. The enum values must be among the
// items added in the constructor, since `findData` returns -1 for others and clears the choice.
void PlotPanel::setOptions(const PlotOptions &options)
{
    for (QWidget *w :
         std::initializer_list<QWidget *>{spnWindow, cmbWindowUnit, cmbXAxis, chkYAuto, spnYMin, spnYMax})
        w->blockSignals(true);
    spnWindow->setValue(options.window);
    cmbWindowUnit->setCurrentIndex(cmbWindowUnit->findData(int(options.windowUnit)));
    cmbXAxis->setCurrentIndex(cmbXAxis->findData(int(options.xAxis)));
    chkYAuto->setChecked(options.yAuto);
    spnYMin->setValue(options.yMin);
    spnYMax->setValue(options.yMax);
    for (QWidget *w :
         std::initializer_list<QWidget *>{spnWindow, cmbWindowUnit, cmbXAxis, chkYAuto, spnYMin, spnYMax})
        w->blockSignals(false);
    // The `toggled` handler was blocked above, so the enabled state of the limits has to be set by
    // hand.
    showYLimits();
}

// `itemChanged` fires for any column; column 1 holds the last value, and just column 0 has the
// check box. A rename in column 0 would pass this test too, which is why showView() blocks the
// list's signals.
void PlotPanel::onChannelChanged(QTreeWidgetItem *item, int column)
{
    if (column == 0)
        emit channelToggled(lstChannels->indexOfTopLevelItem(item), item->checkState(0) == Qt::Checked);
}

// With automatic Y on, the limits are greyed out but keep their numbers, and options() still
// returns them.
void PlotPanel::showYLimits()
{
    spnYMin->setEnabled(!chkYAuto->isChecked());
    spnYMax->setEnabled(!chkYAuto->isChecked());
}
