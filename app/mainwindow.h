// app/mainwindow.h — the one main window. It owns every widget, the serial port, both worker threads
// and every handler; the handlers are defined in the folder of their subsystem.
#pragma once

#include "log/logsearch.h"
#include "log/logfilewriter.h"
#include "log/logtext.h"
#include "log/rxbacklog.h"
#include "serial/linescontrol.h"
#include "serial/devicewatch.h"
#include "serial/readerthread.h"
#include "serial/serialport.h"
#include "transmit/lineending.h"
#include "transmit/quicksendcontrol.h"
#include "transmit/sendpane.h"
#include "ui_mainwindow.h"

#include <QColor>
#include <QList>
#include <QMainWindow>
#include <QPoint>
#include <QRect>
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
class ModemWatch;
class QActionGroup;
class QLabel;
class QMenu;
class QPushButton;
class QTimer;
class QToolButton;
class SendProgress;
class SendQueue;
class SendWriter;

extern const QString UI_FONT;
extern const QString CODE_FONT;

class MainWindow : public QMainWindow, public Ui_MainWindow
{
    Q_OBJECT
public:
    MainWindow();
    ~MainWindow() override;

    bool isMaximized() const;

    // Sending's state, for tests and benchmarks to read.
    const SendQueue &sendQueue() const { return *_sendQueue; }
    const SendPane &sendPane() const { return _sendPane; }
    const QuickSendControl &quickSend() const { return _quickSend; }

public slots:
    // top bar and closing (app/)
    void setTabWidth(int n);
    void setPortCfgBarVisible(bool visible);
    void onTogglePortCfgBar();
    void onExit();
    // chrome (app/chrome.cpp)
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
    // serial link (serial/seriallink.cpp)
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
    // modem lines and break (serial/lineshandlers.cpp)
    void onToggleLinesPnl();
    void onVisibleLinesPnl(bool visible);
    void onDtrClicked(bool on);
    void onRtsClicked(bool on);
    void onBreak();
    void onBreakDone(const QString &error);
    void onModemLines(int lines);
    // reconnect (serial/reconnect.cpp)
    void onReconnectChanged(bool on);
    void watchForReturn();
    void onReconnectLook();
    bool stopWaitingForDevice();
    // port discovery (serial/portdiscovery.cpp)
    std::pair<int, QString> onEnumPorts();
    bool isPortBusy(const QString &port);
    void onRefreshPorts();
    void onPortChanged(const QString &text);
    void fixComboViewSize(QComboBox *widget);
    // log pane (log/logpane.cpp)
    void onReceive(const RxChunk &chunk);
    void queueReceived(const RxChunk &chunk);
    void flushReceived();
    void appendOutput(const QString &ts_text, const QString &data_text, QChar data_type = 'T');
    QString timestamp() const;
    void updateRxTxCnt();
    void onClearRxTxCnt();
    void onTimestamp();
    void setTimestampEnabled(bool enabled);
    void onClear();
    void onSaveLog();
    void saveLogFile(const QString &path);
    void onFind();
    void onFindQueryChanged();
    void onFindNext();
    void onFindPrevious();
    void onFindClosed();
    bool findHoldsLogView() const;
    void onLogToFile();
    bool startLogFile(const QString &path);
    void stopLogFile();
    void onLogFileFailed();
    // find in the log (log/find.cpp)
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
    bool logHasRoom(qint64 chars) const;
    void noteLogFull();
    void insertLine(const QString &ts_text, const QString &data_text, const QColor &color);
    void openDevice(const QString &port, const QString &baud);
    void tellLogFileStopped(const QString &title, const QString &line, const QString &path,
                            const QString &reason);
    void showLogFileState();
    QPoint portAnchor() const;
    void setupLinesPanel();
    void startModemLines();
    void stopModemLines();
    void showLines();
    void setupFind();
    void onLogChanged(int position, int removed, int added);
    void findMatch(LogSearch::Direction direction, int origin);
    void runSearch();
    void showSearch();
    int firstShownPosition() const;
    QPoint portCfgAnchor(const QWidget *combo) const;

    // Sending's state: the sends not yet done (a child, made with the writer), the send pane's, the
    // quick-send table's.
    SendQueue *_sendQueue = nullptr;
    SendPane _sendPane;
    QuickSendControl _quickSend;

public:
    // State, read by the handlers of every subsystem (and by the tests).
    SerialPort serialport;
    ReaderThread *readerThread;
    LoopSendThread *loopSendThread;
    SendWriter *sendWriter;
    LinesControl linesControl{serialport}; // the Lines panel's state; ModemWatch reads the inputs
    ModemWatch *modemWatch = nullptr;
    SendProgress *sendProgress = nullptr;
    bool _is_always_on_top = false;
    int _viewMode = VIEWMODE_HEX_UPPERCASE;
    bool _is_timestamp = false;
    bool _is_reconnect = false;
    DeviceIdentity _openedDevice;            // taken at each open: a lost device is known by it
    std::optional<DeviceWatch> _deviceWatch; // set while waiting for a lost device to return
    QTimer _reconnectTimer;
    QString _byIdDir = SERIAL_BY_ID_DIR; // tests stand a folder of their own in for it
    // A row's data cell and file button, its widgets opened if it has none.
    ElidedLineEdit *quickSendEdit(int row);
    QPushButton *quickSendPathButton(int row);
    QWidget *defaultStyleWidget = nullptr;
    QActionGroup *_viewGroup = nullptr;

    // drag and resize
    QPoint _dragPos;
    bool _isDragging = false;
    bool _isResizing = false;
    int _resizeArea = 0;
    QPoint _resizePos;
    QRect _resizeRect;

    RxBacklog _rxBacklog; // received chunks waiting to be shown
    // The most characters the log holds: a document keeps its text in one string, which cannot pass
    // 2^30 characters. Tests lower it.
    qint64 _logCapacity = 1000 * 1000 * 1000;
    bool _logFull = false; // lines were left out since the last clear, and the log said so
    // Set while the log also goes to a file.
    std::unique_ptr<LogFileWriter> _logFile;

    QString chkbtn_SSTemplate;
    quint64 RxTxCnt[2] = {0, 0};
    int lblRxTxCnt_textlen = 0;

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
    // menus
    QMenu *menuMoreSettings = nullptr;
    QMenu *menuView = nullptr;
    QMenu *menuSendOpt = nullptr; // an entry per quick-send mode, its code as the entry's data
    // find in the log
    FindBar *findBar = nullptr;
    QAction *actionFind = nullptr;
    std::unique_ptr<LogSearch> _logSearch;
    MatchHighlight *_matchHighlight = nullptr;
    QTimer *_searchTimer = nullptr;
    bool _revealMatch = false; // a find was asked for: its match is to be brought into view
    QAction *actionReconnect = nullptr;
    QAction *actionLog_to_file = nullptr;
    QAction *actionStop_logging_to_file = nullptr;
};
