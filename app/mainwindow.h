// app/mainwindow.h — the one main window. It owns every widget, the serial link, the send threads
// and every handler; the handlers are defined in the folder of their subsystem.
#pragma once

#include "app/chromecontrol.h"
#include "log/search/findcontrol.h"
#include "log/pane/logsink.h"
#include "log/pane/logtext.h"
#include "plot/plotcontrol.h"
#include "serial/linkcontrol.h"
#include "terminal/terminalcontrol.h"
#include "transmit/lineending.h"
#include "transmit/quicksendcontrol.h"
#include "transmit/sendpane.h"
#include "ui_mainwindow.h"

#include <QColor>
#include <QList>
#include <QMainWindow>
#include <QPoint>
#include <QString>
#include <QTimer>

#include <memory>
#include <optional>
#include <utility>

class AnimationSwitchButton;
class Combo;
class ElidedLineEdit;
class FindBar;
class LogFileIndicator;
class LoopSendThread;
class MatchHighlight;
class PlotPanel;
class QActionGroup;
class QDockWidget;
class QLabel;
class QMenu;
class QPushButton;
class QTimer;
class QToolButton;
class SendProgress;
class SendQueue;
class SendWriter;
class TerminalView;
class TransferSession;
enum class TransferProtocol;

extern const QString UI_FONT;
extern const QString CODE_FONT;

class MainWindow : public QMainWindow, private Ui_MainWindow
{
    Q_OBJECT
public:
    MainWindow();
    ~MainWindow() override;

    bool isMaximized() const;
    // The serial link: its port, readers and reconnect, for tests and benchmarks to drive and observe.
    LinkControl &link() { return _link; }
    // The frameless window's drag, resize and always-on-top state (app/chrome.cpp).
    const ChromeControl &chromeControl() const { return _chrome; }
    // The log's controllers (log/pane/logsink.h, log/search/findcontrol.h), for tests and benchmarks.
    LogSink &logSink();
    const FindControl &findControl() const;
    // The Terminal view's controller (terminal/terminalcontrol.h), for tests and benchmarks.
    const TerminalControl &terminal() const { return _terminal; }
    // The Plot panel's controller (plot/plotcontrol.h), for tests and benchmarks.
    const PlotControl &plot() const { return _plot; }

    // Sending's state, for tests and benchmarks to read.
    const SendQueue &sendQueue() const { return *_sendQueue; }
    const SendPane &sendPane() const { return _sendPane; }
    const QuickSendControl &quickSend() const { return _quickSend; }
    // The file transfer's state (transfer/transfersession.h), for tests to read.
    const TransferSession &transfer() const;
    // A quick-send row's data cell and file button, its widgets opened if it has none.
    ElidedLineEdit *quickSendEdit(int row);
    QPushButton *quickSendPathButton(int row);

public slots:
    // top bar and closing (app/)
    void setTabWidth(int n);
    void setPortCfgBarVisible(bool visible);
    void onTogglePortCfgBar();
    void onExit();
    // chrome (app/chrome.cpp; its state in app/chromecontrol.h)
    void onMinimize();
    void onMaximize();
    void setMaximizeButton(const QString &style);
    void onAlwaysOnTop();
    void moveScreenCenter();
    // menus (app/menus.cpp)
    void onViewChanged();
    void onToggleQckSndPnl();
    void onToggleSndPnl();
    void onVisibleQckSndPnl(bool visible);
    void onVisibleSndPnl(bool visible);
    void syncMenu();
    void onAbout();
    void onAboutQt();
    // serial link (serial/seriallink.cpp; its state in serial/linkcontrol.h)
    QString getPort() const;
    int getDataBits() const;
    char getParity() const;
    double getStopBits() const;
    void onOpen(bool state);
    void openPort();
    void closePort();
    void onBaudRateChanged(const QString &text);
    void onDataBitsChanged(const QString &text);
    void onStopBitsChanged(const QString &text);
    void onParityChanged(const QString &text);
    void onRTSCTSChanged(int state);
    void onXonXoffChanged(int state);
    void onReaderExcept(const QString &message);
    // remote ports (serial/remotelink.cpp)
    void onRemoteOpened();
    void onRemoteFailed(const QString &message, bool cancelled);
    // modem lines and break (serial/lineshandlers.cpp)
    void onToggleLinesPnl();
    void onVisibleLinesPnl(bool visible);
    void onDtrClicked(bool on);
    void onRtsClicked(bool on);
    void onBreak();
    void onBreakDone(const QString &error);
    // reconnect (serial/reconnect.cpp; its state in serial/reconnectwatch.h)
    void onReconnectChanged(bool on);
    void watchForReturn();
    void onDeviceBack(const QString &path);
    bool stopWaitingForDevice();
    // port discovery (serial/portdiscovery.cpp)
    std::pair<int, QString> onEnumPorts();
    bool isPortBusy(const QString &port);
    void onRefreshPorts();
    void onPortChanged(const QString &text);
    void fixComboViewSize(QComboBox *widget);
    // log pane (log/pane/logpane.cpp; its state in log/pane/logsink.h)
    void onReceive(const RxChunk &chunk);
    void queueReceived(const RxChunk &chunk);
    void flushReceived();
    void appendOutput(const QString &ts_text, const QString &data_text, QChar data_type = 'T');
    QString timestamp() const;
    void updateRxTxCnt();
    void onClearRxTxCnt();
    void onTimestamp();
    void setTimestampEnabled(bool enabled);
    void setFraming(Framing framing);
    void setTimestampFormat(TimestampFormat format);
    void showHeldLine();
    void onClear();
    void onSaveLog();
    void saveLogFile(const QString &path);
    // log file (log/file/logfile.cpp)
    void onLogToFile();
    bool startLogFile(const QString &path);
    void stopLogFile();
    void onLogFileFailed();
    void setLogFileFormat(LogFileFormat format);
    // find in the log (log/search/find.cpp; its state in log/search/findcontrol.h)
    void onFind();
    void onFindQueryChanged();
    void onFindNext();
    void onFindPrevious();
    void onFindClosed();
    bool findHoldsLogView() const;
    // the Terminal view (terminal/terminalpane.cpp; its state in terminal/terminalcontrol.h)
    void onTerminalKey(int key, Qt::KeyboardModifiers modifiers, const QString &text);
    void onTerminalPaste(const QString &text);
    void onTerminalResized(int cols, int rows);
    void showTerminalHistory();
    void showTerminalScreen();
    void showTerminalMark();
    bool terminalShown() const;
    // the Plot panel (plot/plothandlers.cpp; its state in plot/plotcontrol.h)
    void onPlotShown(bool open);
    void onPlotOptionsChanged();
    void onPlotClear();
    void onPlotExport();
    void onPlotCopy();
    void showPlot();
    // text forms (transmit/textforms.cpp)
    int transmitHex(const QString &hexstring, bool echo = true);
    int transmitAsc(const QString &text, bool echo = true);
    void transmitAscS(const QString &text, bool echo = true);
    // the queue every send waits in (transmit/textforms.cpp binds transmit/sendqueue.h)
    int transmitBytearray(const QByteArray &bytes, const QString &echo = QString());
    void onSendWentOut(qint64 bytes);
    void showSendProgress(QWidget *origin, qint64 sent, qint64 total);
    void onSendProgress(qint64 sent, qint64 total);
    void onSendFailed(const QString &message, QWidget *origin, bool fileFailed);
    void cancelSends();
    // send panel (transmit/sendpanel.cpp, its state in transmit/sendpane.h)
    bool send();
    void onSend();
    void onLoopChanged();
    void startLoopSend();
    void stopLoopSend();
    void onPeriodTrigger();
    void onLineEndingChanged(int index);
    void setLineEnding(LineEnding ending);
    void onEnterSendsChanged(bool on);
    void onSendLine();
    // send history (transmit/sendrecall.cpp)
    void rememberSent();
    void onHistoryBack();
    void onHistoryForward();
    void loadSendHistory();
    void saveSendHistory();
    // quick send (transmit/quicksend.cpp, transmit/quicksendfile.cpp, its state in
    // transmit/quicksendcontrol.h)
    void initQuickSend();
    void initQuickSendButton(int row, const QString &cmd, const QString &opt = "H", const QString &dat = "");
    void onQuickSendOptions(int row);
    void onQuickSendSelectFile(int row);
    void onQuickSend(int row);
    void onQuickSendRightClick(int row);
    void transmitFile(const QString &filepath, const QString &form);
    void openQuickSend();
    void loadStoredQuickSend();
    void saveQuickSend();
    bool loadQuickSend(const QString &path, bool notifyExcept = false);
    // file transfers (transfer/transferpane.cpp; its state in transfer/transfersession.h)
    void onSendWith(TransferProtocol protocol);
    void onReceiveWith(TransferProtocol protocol);
    void onTransferProgress();
    void onTransferFinished();
    bool feedTransfer(const RxChunk &chunk);
    void onZmodemStart(bool deviceSends);
    // stored state (persist/)
    void saveSettings();
    void loadSettings();
    void onSendTextChanged();
    void saveLayout();
    void restoreLayout();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void setupMenu();
    std::optional<ViewMode> checkedViewMode() const;
    void setViewMode(ViewMode mode);
    void applyViewMode(ViewMode mode);
    void setupFlatUi();
    void applyTheme();
    // chkbtn_SSTemplate with its BG and HBG slots filled.
    QString toggleLook(const QString &bg, const QString &hbg) const;
    void createTitleButtons();
    void placeTitleButtons();
    void createTopBar();
    void connectSignals();
    void setQuickSendMode(const QString &code);
    void setQuickSendRows(const QVector<QuickSendRow> &rows);
    void showQuickSendRow(int row);
    void showSendFailed(const QString &message);
    void initLineEnding();
    void showRecalled(const QString &text);
    void showWholeBacklog();
    void showChunks(const RxChunk *first, const RxChunk *end);
    void setupLineMenu();
    void showFullNotice();
    void insertLine(const QString &ts_text, const QString &data_text, const QColor &color);
    void openDevice(const QString &port, const QString &baud);
    void showOpened();
    void deviceReturned(const QString &path);
    void showServerAnswer(const QPoint &anchor);
    void showPortKind();
    void tellLogFileStopped(const LogFileStop &stop);
    void showLogFileState();
    QPoint portAnchor() const;
    void setupLinesPanel();
    void showLines();
    void setupFind();
    void onLogChanged(int position, int removed, int added);
    void showFind(const FindView &view);
    int firstShownPosition() const;
    QPoint portCfgAnchor(const QWidget *combo) const;
    void setupTerminal();
    void showTerminal(bool on);
    void feedTerminal(const RxChunk *first, const RxChunk *end);
    void appendTerminalHistory();
    void keepTerminalScreen();
    void writeTerminal(const QByteArray &bytes);
    void setupPlot();
    void setPlotOptions(const PlotOptions &options);
    void addTransferMenus(QMenu *menu);
    void setupTransfer();
    void beginTransfer();
    void refuseDuringTransfer() const;
    void endTransferWithLink();
    void showHeld(const QByteArray &bytes);

    // The serial link's state: the port, its readers, the Lines panel's lines and the reconnect.
    LinkControl _link;
    // The frameless window's own state: a drag or edge resize under way, always on top.
    ChromeControl _chrome;
    // The log's state: its lines, counters and file, and the search in it.
    LogSink _logSink;
    std::unique_ptr<FindControl> _find; // made with the pane's document
    // The Terminal view's screen, what it answers and the lines that leave it, the keys' bytes.
    TerminalControl _terminal;
    // The Plot panel's history of the received lines and its view.
    PlotControl _plot;
    // Sending's state: the sends not yet done (a child, made with the writer), the send pane's, the
    // quick-send table's.
    SendQueue *_sendQueue = nullptr;
    SendPane _sendPane;
    QuickSendControl _quickSend;
    // A file transfer over the link: its engine, files and progress.
    std::unique_ptr<TransferSession> _transfer;

    // The threads that time periodic sends and write every send, children of the window.
    LoopSendThread *loopSendThread = nullptr;
    SendWriter *sendWriter = nullptr;

    // The parts made in code, beside the form's. Each widget and entry is named as its member here:
    // tests find them by object name.
    QWidget *defaultStyleWidget = nullptr; // the dialogs' parent, without one of its own: the plain style
    QString chkbtn_SSTemplate;
    QActionGroup *_viewGroup = nullptr; // the View entries, one checked
    SendProgress *sendProgress = nullptr;
    SendProgress *transferProgress = nullptr;
    // title buttons
    QPushButton *btnMenu = nullptr;
    QPushButton *btnPin = nullptr;
    QPushButton *btnMin = nullptr;
    QPushButton *btnMax = nullptr;
    QPushButton *btnExit = nullptr;
    // top bar
    QPushButton *btnRefresh = nullptr;
    Combo *cmbPort = nullptr;
    AnimationSwitchButton *asbtnOpen = nullptr;
    QPushButton *btnTogglePortCfgBar = nullptr;
    QPushButton *btnTimestamp = nullptr;
    QPushButton *btnSaveLog = nullptr;
    QPushButton *btnClear = nullptr;
    QPushButton *btnClearRxTxCnt = nullptr;
    QLabel *lblRxTxCnt = nullptr;
    LogFileIndicator *lblLogFile = nullptr;
    // menus, without a parent: the window's style sheet does not reach them
    QMenu *menuMoreSettings = nullptr;
    QMenu *menuView = nullptr;
    QMenu *menuSendOpt = nullptr; // an entry per quick-send mode, its code as the entry's data
    // find bar and the entry that opens it
    FindBar *findBar = nullptr;
    QAction *actionFind = nullptr;
    MatchHighlight *_matchHighlight = nullptr; // the matches painted over the log
    // entries of the More Settings menu
    QAction *actionReconnect = nullptr;
    QAction *actionEnter_sends = nullptr;
    QAction *actionLog_to_file = nullptr;
    QAction *actionStop_logging_to_file = nullptr;
    QMenu *menuLogFileFormat = nullptr; // what a log file started holds: one of the two entries checked
    QAction *actionLog_text_as_shown = nullptr;
    QAction *actionLog_bytes_as_received = nullptr;
    // the View menu's entries for received lines: split at line ends, and the timestamp's format (its
    // entries hold the format)
    QAction *actionSplit_lines = nullptr;
    QActionGroup *_timestampFormatGroup = nullptr;
    QMenu *menuSendWith = nullptr;    // an entry per protocol
    QMenu *menuReceiveWith = nullptr; // an entry per protocol
    QAction *actionReceive_ZMODEM_at_once = nullptr;
    // the Terminal view: the screen, the mark above it, the View menu's entries
    TerminalView *terminalView = nullptr;
    QLabel *lblTerminalMark = nullptr;
    QAction *actionTerminal = nullptr;
    QAction *actionLocal_echo = nullptr;
    QAction *actionBackspace_sends_H = nullptr;
    // the Plot panel, its dock and the timer that repaints it
    QDockWidget *dockWidget_Plot = nullptr;
    PlotPanel *plotPanel = nullptr;
    QTimer *_plotTimer = nullptr;
};
