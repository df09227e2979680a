// widgets/plotpanel.h — the Plot panel: the plot's pane, the channels with their colour, name, last
// value and a toggle each, the count of lines skipped, and the controls of the view (pause, follow,
// the window followed, what x counts, the y range), clearing, export and copying the picture. It shows
// a PlotPanelView and reports what the user does; the window decides.
#pragma once

#include "plot/plotcontrol.h"

#include <QWidget>

class PlotView;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTreeWidget;
class QTreeWidgetItem;

class PlotPanel : public QWidget
{
    Q_OBJECT
public:
    explicit PlotPanel(QWidget *parent = nullptr);

    QSize sizeHint() const override;
    void showView(const PlotPanelView &view);
    // The view's options as the controls hold them, and the controls set from options without a signal.
    PlotOptions options() const;
    void setOptions(const PlotOptions &options);

    PlotView *plotView;
    QPushButton *btnPause;
    QPushButton *btnFollow;
    QPushButton *btnClear;
    QPushButton *btnExport;
    QPushButton *btnCopy;
    QSpinBox *spnWindow;
    QComboBox *cmbWindowUnit;
    QComboBox *cmbXAxis;
    QCheckBox *chkYAuto;
    QDoubleSpinBox *spnYMin;
    QDoubleSpinBox *spnYMax;
    QTreeWidget *lstChannels;
    QLabel *lblSkipped;

signals:
    void pauseClicked(bool paused);
    void followClicked();
    void clearClicked();
    void exportClicked();
    void copyClicked();
    void optionsChanged();
    void channelToggled(int channel, bool shown);

private:
    void onChannelChanged(QTreeWidgetItem *item, int column);
    void showYLimits();
};
