// widgets/linespanel.cpp — the Lines panel's controls and how a LinesView sets them.
#include "widgets/linespanel.h"
#include "app/theme.h"
#include "app/tooltipname.h"
#include "widgets/linelamp.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

namespace
{

// A click flips a checkable button before its clicked signal goes out, so the button shows the
// wanted state until showView sets it from a view.
QPushButton *lineToggle(const QString &name, const QString &tip, QWidget *parent)
{
    auto *button = new QPushButton(name, parent);
    button->setCheckable(true);
    button->setCursor(Qt::PointingHandCursor);
    setTip(button, tip);
    return button;
}

} // namespace

LinesPanel::LinesPanel(QWidget *parent) : QWidget(parent)
{
    setStyleSheet(linesPanelSheet());
    btnDtr = lineToggle(QStringLiteral("DTR"), QStringLiteral("DTR (Data Terminal Ready)"), this);
    btnRts = lineToggle(QStringLiteral("RTS"), QStringLiteral("RTS (Request To Send)"), this);
    lampCts = new LineLamp(QStringLiteral("CTS"), QStringLiteral("Clear To Send"), this);
    lampDsr = new LineLamp(QStringLiteral("DSR"), QStringLiteral("Data Set Ready"), this);
    lampDcd = new LineLamp(QStringLiteral("DCD"), QStringLiteral("Data Carrier Detect"), this);
    lampRi = new LineLamp(QStringLiteral("RI"), QStringLiteral("Ring Indicator"), this);
    spnBreak = new QSpinBox(this);
    // The range must come before the value: a new spin box ends at 99, so 250 set first would be
    // cut to 99.
    spnBreak->setRange(BREAK_MS_MIN, BREAK_MS_MAX);
    // The arrows stop at the bounds: from 4980 a step up gives 5000, not 5030.
    spnBreak->setSingleStep(50);
    spnBreak->setValue(BREAK_MS_DEFAULT);
    spnBreak->setSuffix(QStringLiteral(" ms"));
    setTip(spnBreak, QStringLiteral("Break duration"));
    btnBreak = new QPushButton(QStringLiteral("Break"), this);
    btnBreak->setCursor(Qt::PointingHandCursor);
    setTip(btnBreak, QStringLiteral("Send a break"));
    lblNote = new QLabel(this);
    lblNote->setObjectName(QStringLiteral("lblLinesNote"));
    lblNote->setWordWrap(true);
    lblNote->setFocusPolicy(Qt::TabFocus); // read out when reached, as the lamps are
    lblNote->hide();

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setSpacing(4);
    grid->addWidget(new QLabel(QStringLiteral("Out"), this), 0, 0);
    grid->addWidget(btnDtr, 0, 1);
    grid->addWidget(btnRts, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("In"), this), 1, 0);
    grid->addWidget(lampCts, 1, 1);
    grid->addWidget(lampDsr, 1, 2);
    grid->addWidget(lampDcd, 1, 3);
    grid->addWidget(lampRi, 1, 4);
    grid->addWidget(spnBreak, 2, 1, 1, 2);
    grid->addWidget(btnBreak, 2, 3, 1, 2);
    grid->addWidget(lblNote, 3, 0, 1, 5);
    // Row 4 and column 5 are empty; their stretch takes the spare space and keeps the controls in
    // the top left corner.
    grid->setRowStretch(4, 1);
    grid->setColumnStretch(5, 1);

    // clicked is used rather than toggled because setChecked in showView emits toggled but not
    // clicked. With toggled, showing a view would come back as a user's request.
    connect(btnDtr, &QPushButton::clicked, this, &LinesPanel::dtrClicked);
    connect(btnRts, &QPushButton::clicked, this, &LinesPanel::rtsClicked);
    connect(btnBreak, &QPushButton::clicked, this, &LinesPanel::breakClicked);
}

// Each call sets the controls from the view alone, so a toggle the user has just pressed springs
// back if the view still has that line off.
void LinesPanel::showView(const LinesView &view)
{
    btnDtr->setChecked(view.dtr);
    btnDtr->setEnabled(view.dtrEnabled);
    btnRts->setChecked(view.rts);
    btnRts->setEnabled(view.rtsEnabled);
    // The tip is set on both branches, so the flow control wording goes away once the view no
    // longer reports it.
    setTip(btnRts, view.rtsByFlowControl
                       ? QStringLiteral("RTS (Request To Send), set by RTS/CTS flow control")
                       : QStringLiteral("RTS (Request To Send)"));
    const std::pair<LineLamp *, ModemLine> lamps[] = {
        {lampCts, LINE_CTS}, {lampDsr, LINE_DSR}, {lampDcd, LINE_DCD}, {lampRi, LINE_RI}};
    for (const auto &[lamp, line] : lamps) {
        // A nonzero result of the mask means on: with just the CTS and DCD bits set, those two
        // lamps light and the other two go dark. setOn returns early for an unchanged lamp, so
        // repeated views cost no new polish.
        lamp->setOn(view.inputs & line);
        lamp->setEnabled(view.inputsEnabled);
    }
    btnBreak->setEnabled(view.breakEnabled);
    lblNote->setText(view.note);
    lblNote->setAccessibleName(view.note);
    // An empty note hides the label, which also takes it out of the tab order.
    lblNote->setVisible(!view.note.isEmpty());
}

// breakClicked carries no duration, so its receiver reads it here.
int LinesPanel::breakMs() const
{
    return spnBreak->value();
}

// For example, 5 becomes 10 and 9000 becomes 5000.
void LinesPanel::setBreakMs(int ms)
{
    spnBreak->setValue(ms); // the spin box holds it to its range
}
