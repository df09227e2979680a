// app/menus.cpp — the More Settings menu with its View submenu, the send options menu, the panel
// entries that follow the panels, and the About boxes.
#include "app/mainwindow.h"
#include "app/theme.h"

#include <QActionGroup>
#include <QMenu>
#include <QMessageBox>

namespace
{

const char *const KOLVANE_TITLE = "Kolvane";
// KOLVANE_VERSION is the project's version, given by the build (CMakeLists.txt).

// Three paragraphs; each line of a paragraph is a block of its own.
QString aboutText()
{
    // The two-argument arg() fills %1 and %2 in a single pass, so a percent sign inside the
    // version could not be taken for a further placeholder. The values go in as they are,
    // unescaped, into text shown as HTML.
    return QStringLiteral(
               "<p>%1 %2<br>Copyright &copy; 2026 The Kolvane developers</p>"
               "<p><a href=\"https://kolvane.example.org/\">Homepage: kolvane.example.org</a><br>"
               "<a href=\"https://kolvane.example.org/download\">Download the latest Kolvane</a></p>"
               "<p>A terminal for serial ports.</p>")
        .arg(QLatin1String(KOLVANE_TITLE), QLatin1String(KOLVANE_VERSION));
}

} // namespace

// Runs once the actions it reuses (actionAscii, actionOpen_Cmd_File and the like) exist, since it
// dereferences them at once. The order of the addAction and addMenu calls is the order the user
// sees.
void MainWindow::setupMenu()
{
    // Made without a parent, so the window's style sheet does not cascade to it; that is why it
    // gets a sheet of its own. The submenus below are its children and take that sheet from it.
    menuMoreSettings = new QMenu(nullptr);
    menuMoreSettings->setObjectName(QStringLiteral("menuMoreSettings"));
    menuMoreSettings->setStyleSheet(moreSettingsMenuSheet());
    menuView = new QMenu(QStringLiteral("&View"), menuMoreSettings);
    menuView->setObjectName(QStringLiteral("menuView"));
    menuView->addAction(actionAscii);
    menuView->addAction(actionHex_lowercase);
    menuView->addAction(actionHEX_UPPERCASE);
    menuView->addAction(actionHEX_ASCII);
    // The mode each entry stands for, whatever its label says.
    actionAscii->setData(VIEWMODE_ASCII);
    // checkedViewMode() turns this number back into a ViewMode and setViewMode() searches by it,
    // so an entry that joins the view group needs its own value here. An action without data would
    // read as 0.
    actionHex_lowercase->setData(VIEWMODE_HEX_LOWERCASE);
    actionHEX_UPPERCASE->setData(VIEWMODE_HEX_UPPERCASE);
    actionHEX_ASCII->setData(VIEWMODE_HEX_ASCII);

    menuMoreSettings->addAction(actionOpen_Cmd_File);
    menuMoreSettings->addAction(actionSave_Log);
    menuMoreSettings->addAction(actionFind);
    // The window owns the entries made here, so they are found among its children.
    actionLog_to_file = new QAction(QStringLiteral("Log to file\u2026"), this);
    actionLog_to_file->setObjectName(QStringLiteral("actionLog_to_file"));
    menuMoreSettings->addAction(actionLog_to_file);
    actionLog_to_file->setCheckable(true); // checked while logging; choosing it again stops
    actionStop_logging_to_file = new QAction(QStringLiteral("Stop logging to file"), this);
    actionStop_logging_to_file->setObjectName(QStringLiteral("actionStop_logging_to_file"));
    menuMoreSettings->addAction(actionStop_logging_to_file);
    actionStop_logging_to_file->setEnabled(false);
    // triggered comes from the user's choice and not from setChecked(), so code can correct the
    // tick without starting or stopping a log. The tick has already flipped when the slot runs.
    connect(actionLog_to_file, &QAction::triggered, this, &MainWindow::onLogToFile);
    connect(actionStop_logging_to_file, &QAction::triggered, this, &MainWindow::stopLogFile);
    // Chosen while not logging (showLogFileState): one file holds one or the other, so that a capture of
    // bytes replays as it came.
    menuLogFileFormat = new QMenu(QStringLiteral("Log file format"), menuMoreSettings);
    menuLogFileFormat->setObjectName(QStringLiteral("menuLogFileFormat"));
    // A QActionGroup is exclusive by default, so ticking one format unticks the other. The group
    // is the parent of the actions it makes, and the window owns the group.
    auto *formats = new QActionGroup(this);
    actionLog_text_as_shown = formats->addAction(QStringLiteral("Text as shown"));
    actionLog_text_as_shown->setObjectName(QStringLiteral("actionLog_text_as_shown"));
    actionLog_text_as_shown->setStatusTip(
        QStringLiteral("The log file gets the log's lines as shown, sent data and timestamps too"));
    actionLog_bytes_as_received = formats->addAction(QStringLiteral("Bytes as received"));
    actionLog_bytes_as_received->setObjectName(QStringLiteral("actionLog_bytes_as_received"));
    actionLog_bytes_as_received->setStatusTip(
        QStringLiteral("The log file gets the device's bytes exactly, nothing added"));
    for (QAction *action : formats->actions()) {
        action->setCheckable(true);
        menuLogFileFormat->addAction(action);
    }
    // Comes after the loop because a tick needs a checkable action. setChecked() does not emit
    // triggered, so this marks the entry without calling setLogFileFormat().
    actionLog_text_as_shown->setChecked(true);
    connect(actionLog_text_as_shown, &QAction::triggered, this,
            [this] { setLogFileFormat(LogFileFormat::Text); });
    connect(actionLog_bytes_as_received, &QAction::triggered, this,
            [this] { setLogFileFormat(LogFileFormat::Raw); });
    menuMoreSettings->addMenu(menuLogFileFormat);
    addTransferMenus(menuMoreSettings);
    menuMoreSettings->addSeparator();
    menuMoreSettings->addAction(actionQuick_Send_Panel);
    menuMoreSettings->addAction(actionSend_Panel);
    menuMoreSettings->addAction(actionLines_Panel);
    menuMoreSettings->addMenu(menuView);
    actionReconnect = new QAction(QStringLiteral("Reconnect automatically"), this);
    actionReconnect->setObjectName(QStringLiteral("actionReconnect"));
    actionReconnect->setCheckable(true);
    // toggled, unlike triggered, also fires when code changes the tick, so a setChecked()
    // elsewhere runs onReconnectChanged too. Setting the value it already has emits nothing.
    connect(actionReconnect, &QAction::toggled, this, &MainWindow::onReconnectChanged);
    menuMoreSettings->addAction(actionReconnect);
    actionEnter_sends = new QAction(QStringLiteral("Enter sends"), this);
    actionEnter_sends->setObjectName(QStringLiteral("actionEnter_sends"));
    actionEnter_sends->setCheckable(true);
    connect(actionEnter_sends, &QAction::toggled, this, &MainWindow::onEnterSendsChanged);
    menuMoreSettings->addAction(actionEnter_sends);
    menuMoreSettings->addSeparator();
    menuMoreSettings->addAction(actionAbout);
    menuMoreSettings->addAction(actionAbout_Qt);
    menuMoreSettings->addSeparator();
    menuMoreSettings->addAction(actionExit);

    menuSendOpt = new QMenu(nullptr);
    menuSendOpt->setObjectName(QStringLiteral("menuSendOpt"));
    menuSendOpt->setStyleSheet(sendOptionsMenuSheet());
    // One entry per row of QUICK_SEND_MODES, in the table's order. The row's code travels as the
    // action's data and is read back when the entry is chosen; the label, tip and code must be
    // Latin-1 text.
    for (const QuickSendMode &mode : QUICK_SEND_MODES) {
        auto *action = new QAction(QString::fromLatin1(mode.label), this);
        action->setStatusTip(QString::fromLatin1(mode.tip));
        action->setData(QString::fromLatin1(mode.code));
        connect(action, &QAction::triggered, this,
                [this, action] { setQuickSendMode(action->data().toString()); });
        menuSendOpt->addAction(action);
    }
}

// At the View menu's end, after the Terminal view's entries: how received bytes make the log's lines, and
// what their timestamps show.
void MainWindow::setupLineMenu()
{
    // menuView is made by setupMenu(), so that has to run first. Entries are appended, which makes
    // the moment of this call decide their place in the menu.
    menuView->addSeparator();
    actionSplit_lines = new QAction(QStringLiteral("Split lines at line ends"), this);
    actionSplit_lines->setObjectName(QStringLiteral("actionSplit_lines"));
    actionSplit_lines->setCheckable(true);
    // The bool is the state after the click: ticking gives Framing::Lines, unticking gives
    // Framing::Bursts. Ticking the entry from code leaves the framing alone.
    connect(actionSplit_lines, &QAction::triggered, this,
            [this](bool on) { setFraming(on ? Framing::Lines : Framing::Bursts); });
    menuView->addAction(actionSplit_lines);
    auto *formats = new QMenu(QStringLiteral("Timestamp format"), menuView);
    formats->setObjectName(QStringLiteral("menuTimestampFormat"));
    _timestampFormatGroup = new QActionGroup(this);
    const struct {
        TimestampFormat format;
        const char *label;
        const char *name;
    } entries[] = {
        {TimestampFormat::Time, "Time of day", "actionTimestamp_time"},
        {TimestampFormat::Delta, "Time since previous line", "actionTimestamp_delta"},
        {TimestampFormat::Both, "Time of day and since previous line", "actionTimestamp_both"},
    };
    for (const auto &[format, label, name] : entries) {
        // Giving the group as parent also puts the action into it, so no addAction() on the group
        // is needed and the three formats exclude one another.
        auto *action = new QAction(QString::fromLatin1(label), _timestampFormatGroup);
        action->setObjectName(QLatin1String(name));
        action->setCheckable(true);
        action->setChecked(format == TimestampFormat::Time);
        action->setData(int(format));
        // The init-capture copies the value: a structured binding cannot be captured by name in
        // C++17, and entries is gone once this function returns.
        connect(action, &QAction::triggered, this, [this, format = format] { setTimestampFormat(format); });
        formats->addAction(action);
    }
    menuView->addMenu(formats);
}

void MainWindow::onViewChanged()
{
    // With no entry ticked there is no mode to apply, and the view stays as it is.
    if (const std::optional<ViewMode> mode = checkedViewMode())
        applyViewMode(*mode);
}

std::optional<ViewMode> MainWindow::checkedViewMode() const
{
    const QAction *checked = _viewGroup->checkedAction();
    if (!checked)
        return std::nullopt;
    // The cast does no range check; it relies on the data given to each action of the group. With
    // actionHEX_ASCII ticked, the result is VIEWMODE_HEX_ASCII.
    return static_cast<ViewMode>(checked->data().toInt());
}

// Checks the mode's entry (the exclusive group unchecks the others) without running onViewChanged.
void MainWindow::setViewMode(ViewMode mode)
{
    // If no entry carries this mode, the old tick stays, yet the mode is still applied below.
    for (QAction *action : _viewGroup->actions())
        if (action->data().toInt() == mode)
            action->setChecked(true);
    applyViewMode(mode);
}

void MainWindow::applyViewMode(ViewMode mode)
{
    // Taken before the sink changes mode, for the comparison at the end: showTerminal() is called
    // only when the answer differs before and after.
    const bool wasTerminal = terminalShown();
    if (_logSink.holdsLine()) { // the held part is shown in the view it was framed for
        showWholeBacklog();
        showHeldLine();
    }
    _logSink.setViewMode(mode);
    if (wasTerminal != terminalShown())
        showTerminal(terminalShown());
}

void MainWindow::onToggleQckSndPnl()
{
    // Reads the tick instead of flipping the dock, so running it twice does no harm. When the
    // dock's new state comes back through onVisibleQckSndPnl(), the tick already matches and
    // nothing more is emitted.
    dockWidget_QuickSend->setVisible(actionQuick_Send_Panel->isChecked());
}

void MainWindow::onToggleSndPnl()
{
    dockWidget_Send->setVisible(actionSend_Panel->isChecked());
}

void MainWindow::onVisibleQckSndPnl(bool visible)
{
    actionQuick_Send_Panel->setChecked(visible);
}

void MainWindow::onVisibleSndPnl(bool visible)
{
    actionSend_Panel->setChecked(visible);
}

void MainWindow::syncMenu()
{
    // isHidden() looks at the dock's own state, whereas isVisible() is also false while the window
    // is not on screen. A dock that will appear with the window thus keeps its tick.
    actionQuick_Send_Panel->setChecked(!dockWidget_QuickSend->isHidden());
    actionSend_Panel->setChecked(!dockWidget_Send->isHidden());
    actionLines_Panel->setChecked(!dockWidget_Lines->isHidden());
}

void MainWindow::onAbout()
{
    // A message box takes style sheets from its parent's chain, so this parent decides its look;
    // passing the window would bring in the sheet set by applyTheme(). The call returns when the
    // box is closed.
    QMessageBox::about(defaultStyleWidget, QStringLiteral("About Kolvane"), aboutText());
}

void MainWindow::onAboutQt()
{
    QMessageBox::aboutQt(defaultStyleWidget);
}
