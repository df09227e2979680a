// app/mainwindow.cpp — construction and wiring of the main window, and its closing.
#include "app/mainwindow.h"
#include "app/theme.h"
#include "app/tooltipname.h"
#include "log/pane/logannouncer.h"
#include "log/pane/logaccessible.h"
#include "log/engine/loglayout.h"
#include "transfer/transfersession.h"

#include "transmit/enterkey.h"
#include "transmit/historykeys.h"
#include "transmit/loopsendthread.h"
#include "transmit/sendqueue.h"
#include "transmit/sendwriter.h"
#include "widgets/animationswitchbutton.h"
#include "widgets/balloontip.h"
#include "widgets/combo.h"
#include "widgets/sendprogress.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QFontMetricsF>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

#ifdef Q_OS_WIN
// The constructor builds the window in a fixed order: send workers, form, parts made in code,
// signal connections, then defaults and stored state. From there the signals wired in
// connectSignals drive the handlers. Closing runs in two stages: closeEvent closes the link and
// saves while the widgets are still whole, and the destructor then stops the threads and deletes
// what has no parent.
const QString UI_FONT = QStringLiteral("Segoe UI");
const QString CODE_FONT = QStringLiteral("Consolas");
#else
const QString UI_FONT = QStringLiteral("Ubuntu");
const QString CODE_FONT = QStringLiteral("Monospace");
#endif

MainWindow::MainWindow() : QMainWindow(nullptr)
{
    loopSendThread = new LoopSendThread(this);
    // The writer is given the link's port, and the queue below is given the writer, so they are
    // made in this order.
    sendWriter = new SendWriter(_link.port(), this);
    sendProgress = new SendProgress(this);
    sendProgress->setObjectName(QStringLiteral("sendProgress"));
    _sendQueue = new SendQueue(*sendWriter, this);

    useLogAccessible(); // before the form makes the log pane: Qt keeps the first interface made for it
    setupUi(this);
    nameAfterTips(this); // the form's tooltips name their controls for a screen reader
    // Both left corners go to the left dock area, so a dock there takes the full height beside top
    // and bottom docks.
    setCorner(Qt::TopLeftCorner, Qt::LeftDockWidgetArea);
    setCorner(Qt::BottomLeftCorner, Qt::LeftDockWidgetArea);

    // Set on the window, this font passes down to children without a font of their own; the two
    // text panes get the code font below.
    QFont uiFont(themeFamily(UI_FONT));
    uiFont.setKerning(true);
    uiFont.setStyleStrategy(QFont::PreferAntialias);
    setFont(uiFont);

    setupFind();
    setupMenu();
    initLineEnding(); // its items before setupFlatUi measures them for the list's width
    setupFlatUi();

    QFont codeFont(themeFamily(CODE_FONT, FontNeed::FixedPitch), 9);
    txtEdtOutput->setFont(codeFont);
    useLogLayout(txtEdtOutput);
    new LogAnnouncer(txtEdtOutput); // owned by the pane: its text events for a screen reader
    // The log only grows: an undo history of every line received would grow with it, without bound.
    txtEdtOutput->setUndoRedoEnabled(false);
    txtEdtInput->setFont(codeFont);
    txtEdtInput->setAccessibleDescription(_sendPane.keys());

    const QIcon icon(QStringLiteral(":/kolvane-icon/kolvane.ico"));
    setWindowIcon(icon);
    actionAbout->setIcon(icon);
    // Without a parent it stays out of the window's style sheet, and the destructor has to delete
    // it.
    defaultStyleWidget = new QWidget(nullptr);
    defaultStyleWidget->setObjectName(QStringLiteral("defaultStyleWidget"));
    defaultStyleWidget->setWindowIcon(icon);
    actionAbout_Qt->setIcon(QIcon(QStringLiteral(":/qt_logo_16.ico")));

    _viewGroup = new QActionGroup(this);
    _viewGroup->addAction(actionAscii);
    _viewGroup->addAction(actionHex_lowercase);
    _viewGroup->addAction(actionHEX_UPPERCASE);
    _viewGroup->addAction(actionHEX_ASCII);
    _viewGroup->setExclusive(true);
    setupTerminal();
    setupLineMenu();

    connectSignals();
    setupTransfer();
    setupLinesPanel();
    setupPlot();
    // Comes after the panes have their font, since the width is measured in it.
    setTabWidth(4);
    // setChecked does not emit triggered, so this marks the entry without running onViewChanged.
    actionHEX_UPPERCASE->setChecked(true);

    initQuickSend();
    loadStoredQuickSend();
    restoreLayout();
    moveScreenCenter();
    syncMenu();
    // The defaults are set before loadSettings, so that a value it sets is the one that stands.
    setPortCfgBarVisible(false);
    rdoHEX->setChecked(true);
    spnPeriod->setEnabled(false);
    setMaximizeButton(isMaximized() ? QStringLiteral("restore") : QStringLiteral("maximize"));
    loadSettings();
    loadSendHistory();
    onEnumPorts();
    onClearRxTxCnt();
}

MainWindow::~MainWindow()
{
    // Workers first: neither may touch the port or post to us once we are gone.
    loopSendThread->join();
    // Joined before the port is closed because it writes there, and in this body because _link is
    // destroyed before the base class deletes the writer.
    sendWriter->join();
    _link.close();
    // The base class destroys the children after this body: a signal they send then (a dock's
    // visibility, a combo's text) must not reach handlers of a window that is no longer whole.
    for (QObject *child : findChildren<QObject *>())
        disconnect(child, nullptr, this, nullptr);
    // These have no parent, so the base class would not delete them.
    delete defaultStyleWidget;
    delete menuMoreSettings;
    delete menuSendOpt;
}

void MainWindow::setupFlatUi()
{
    // Without tracking, moves arrive only while a button is held, and neither the band cursor nor
    // the band for the next press would be known.
    setMouseTracking(true);
    setWindowFlags(Qt::FramelessWindowHint);
    applyTheme();
    createTitleButtons();
    createTopBar();
#ifndef Q_OS_WIN
    fixComboViewSize(cmbBaudRate);
    fixComboViewSize(cmbDataBits);
    fixComboViewSize(cmbParity);
    fixComboViewSize(cmbStopBits);
    fixComboViewSize(cmbLineEnding);
#endif
}

// To be called once: a second call would connect each handler again and run it twice per signal.
// It follows setupFlatUi, because some of the buttons are made in code and not by the form.
void MainWindow::connectSignals()
{
    connect(actionOpen_Cmd_File, &QAction::triggered, this, &MainWindow::openQuickSend);
    connect(actionSave_Log, &QAction::triggered, this, &MainWindow::onSaveLog);
    connect(actionExit, &QAction::triggered, this, &MainWindow::onExit);
    connect(actionQuick_Send_Panel, &QAction::triggered, this, &MainWindow::onToggleQckSndPnl);
    connect(actionSend_Panel, &QAction::triggered, this, &MainWindow::onToggleSndPnl);
    connect(dockWidget_QuickSend, &QDockWidget::visibilityChanged, this, &MainWindow::onVisibleQckSndPnl);
    connect(dockWidget_Send, &QDockWidget::visibilityChanged, this, &MainWindow::onVisibleSndPnl);
    connect(actionAscii, &QAction::triggered, this, &MainWindow::onViewChanged);
    connect(actionHex_lowercase, &QAction::triggered, this, &MainWindow::onViewChanged);
    connect(actionHEX_UPPERCASE, &QAction::triggered, this, &MainWindow::onViewChanged);
    connect(actionHEX_ASCII, &QAction::triggered, this, &MainWindow::onViewChanged);
    connect(actionAbout, &QAction::triggered, this, &MainWindow::onAbout);
    connect(actionAbout_Qt, &QAction::triggered, this, &MainWindow::onAboutQt);
    // Unlike triggered, currentTextChanged and stateChanged also fire when code changes the value,
    // so setting these controls from code runs the handlers too.
    connect(cmbBaudRate, &QComboBox::currentTextChanged, this, &MainWindow::onBaudRateChanged);
    connect(cmbDataBits, &QComboBox::currentTextChanged, this, &MainWindow::onDataBitsChanged);
    connect(cmbStopBits, &QComboBox::currentTextChanged, this, &MainWindow::onStopBitsChanged);
    connect(cmbParity, &QComboBox::currentTextChanged, this, &MainWindow::onParityChanged);
    connect(chkRTSCTS, &QCheckBox::stateChanged, this, &MainWindow::onRTSCTSChanged);
    connect(chkXonXoff, &QCheckBox::stateChanged, this, &MainWindow::onXonXoffChanged);
    connect(btnClear, &QPushButton::clicked, this, &MainWindow::onClear);
    connect(btnSaveLog, &QPushButton::clicked, this, &MainWindow::onSaveLog);
    connect(btnSend, &QToolButton::clicked, this, &MainWindow::onSend);
    connect(btnLoop, &QToolButton::clicked, this, &MainWindow::onLoopChanged);
    // Qt 5 has this signal for an int and for a QString, so the overload must be named.
    connect(cmbLineEnding, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &MainWindow::onLineEndingChanged);
    connect(txtEdtInput, &QTextEdit::textChanged, this, &MainWindow::onSendTextChanged);
    auto *historyKeys = new HistoryKeys(txtEdtInput);
    connect(historyKeys, &HistoryKeys::back, this, &MainWindow::onHistoryBack);
    connect(historyKeys, &HistoryKeys::forward, this, &MainWindow::onHistoryForward);
    auto *enterKey = new EnterKey(txtEdtInput, _sendPane);
    connect(enterKey, &EnterKey::line, this, &MainWindow::onSendLine);
    connect(enterKey, &EnterKey::pressed, this, &MainWindow::onSend);
    // The connection type is left automatic: a signal emitted in another thread is queued to the
    // window's thread, where the handlers may touch widgets.
    connect(loopSendThread, &LoopSendThread::trigger, this, &MainWindow::onPeriodTrigger);
    connect(&_link.reader(), &ReaderThread::read, this, &MainWindow::queueReceived);
    connect(&_logSink, &LogSink::fileFailed, this, &MainWindow::onLogFileFailed);
    connect(&_logSink, &LogSink::heldLineDue, this, &MainWindow::showHeldLine);
    connect(&_link.reader(), &ReaderThread::exception, this, &MainWindow::onReaderExcept);
    connect(&_link.reconnect(), &ReconnectWatch::back, this, &MainWindow::onDeviceBack);
    connect(&_link, &LinkControl::remoteOpened, this, &MainWindow::onRemoteOpened);
    connect(&_link, &LinkControl::remoteFailed, this, &MainWindow::onRemoteFailed);
    // Passing this as the context ends the connection with the window. The timestamp is taken when
    // the echo is handled.
    connect(_sendQueue, &SendQueue::echo, this,
            [this](const QString &line) { appendOutput(timestamp(), line); });
    connect(_sendQueue, &SendQueue::wentOut, this, &MainWindow::onSendWentOut);
    connect(_sendQueue, &SendQueue::progressDue, this, &MainWindow::showSendProgress);
    connect(_sendQueue, &SendQueue::progress, this, &MainWindow::onSendProgress);
    connect(_sendQueue, &SendQueue::ended, sendProgress, &QWidget::hide);
    connect(_sendQueue, &SendQueue::failed, this, &MainWindow::onSendFailed);
    connect(sendProgress, &SendProgress::cancelRequested, this, &MainWindow::cancelSends);
}

// The width is fixed in pixels, so a later font change needs another call. The fractional metrics
// matter: with a space 7.2 pixels wide, four give 28.8, where whole pixels would give 28.
void MainWindow::setTabWidth(int n)
{
    for (QTextEdit *pane : {static_cast<QTextEdit *>(txtEdtOutput), txtEdtInput})
        pane->setTabStopDistance(n * QFontMetricsF(pane->font()).horizontalAdvance(QLatin1Char(' ')));
}

void MainWindow::setPortCfgBarVisible(bool visible)
{
    frame_PortCfg->setVisible(visible);
    btnTogglePortCfgBar->setIcon(QIcon(visible ? QStringLiteral(":/up.png") : QStringLiteral(":/down.png")));
}

void MainWindow::onTogglePortCfgBar()
{
    // isHidden reads the frame's own flag; isVisible would also be false whenever the window
    // itself is not shown.
    setPortCfgBarVisible(frame_PortCfg->isHidden());
}

void MainWindow::onExit()
{
    if (BalloonTip::isBalloonVisible())
        BalloonTip::hideBalloon();
    // The port is closed before close() sends the close event; closeEvent checks again because the
    // window can be closed without passing through here.
    if (_link.isOpen())
        closePort();
    close();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // The wait ends before the port is closed and the state saved, ahead of everything else in
    // closing.
    stopWaitingForDevice();
    if (_link.isOpen())
        closePort();
    if (terminalShown())
        keepTerminalScreen();
    // Saving belongs here and not in the destructor, which saves nothing: a window destroyed
    // without a close event leaves the stored state as it was.
    saveLayout();
    saveQuickSend();
    saveSettings();
    saveSendHistory();
    event->accept();
}
