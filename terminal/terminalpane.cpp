// terminal/terminalpane.cpp — the Terminal view: in the log pane's place a screen that the received bytes
// drive (its state in terminal/terminalcontrol.h). What it answers goes to the device as any send does,
// without a line in the log; the lines that leave its top become lines of the log, so find, saving and
// the log file have them; keys typed on it go to the device. The log's lines, the history, take the
// screen's place on Shift+PgUp, the wheel or a find, until Esc, the wheel past the log's end or the
// find's close.
#include "app/mainwindow.h"
#include "app/theme.h"
#include "terminal/terminalcontrol.h"
#include "widgets/terminalview.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <functional>

namespace
{

// The wheel turned down at the log's end: back from the history to the screen below it.
class WheelPastEnd : public QObject
{
public:
    WheelPastEnd(QAbstractScrollArea *pane, std::function<void()> past)
        : QObject(pane), _pane(pane), _past(past)
    {
        pane->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Wheel && static_cast<QWheelEvent *>(event)->angleDelta().y() < 0 &&
            _pane->verticalScrollBar()->value() == _pane->verticalScrollBar()->maximum())
            _past();
        return QObject::eventFilter(watched, event);
    }

private:
    QAbstractScrollArea *_pane;
    std::function<void()> _past;
};

} // namespace

void MainWindow::setupTerminal()
{
    lblTerminalMark = new QLabel(centerFrame);
    lblTerminalMark->setObjectName(QStringLiteral("lblTerminalMark"));
    lblTerminalMark->setContentsMargins(6, 2, 6, 2);
    terminalView = new TerminalView(_terminal, centerFrame);
    terminalView->setObjectName(QStringLiteral("terminalView"));
    terminalView->setFont(txtEdtOutput->font());
    terminalView->setSizePolicy(txtEdtOutput->sizePolicy());
    const int at = verticalLayout_2->indexOf(txtEdtOutput);
    verticalLayout_2->insertWidget(at, lblTerminalMark);
    verticalLayout_2->insertWidget(at + 2, terminalView);
    lblTerminalMark->hide();
    terminalView->hide();
    connect(terminalView, &TerminalView::keyTyped, this, &MainWindow::onTerminalKey);
    connect(terminalView, &TerminalView::pasteRequested, this, &MainWindow::onTerminalPaste);
    connect(terminalView, &TerminalView::gridResized, this, &MainWindow::onTerminalResized);
    connect(terminalView, &TerminalView::historyRequested, this, &MainWindow::showTerminalHistory);
    connect(terminalView, &TerminalView::focusChanged, this, &MainWindow::showTerminalMark);
    auto *back =
        new QShortcut(QKeySequence(Qt::Key_Escape), txtEdtOutput, nullptr, nullptr, Qt::WidgetShortcut);
    connect(back, &QShortcut::activated, this, [this] {
        if (terminalShown())
            showTerminalScreen();
    });
    new WheelPastEnd(txtEdtOutput, [this] {
        if (_terminal.historyShown())
            showTerminalScreen();
    });

    actionTerminal = new QAction(QStringLiteral("Terminal"), this);
    actionTerminal->setObjectName(QStringLiteral("actionTerminal"));
    actionTerminal->setCheckable(true);
    actionTerminal->setData(VIEWMODE_TERMINAL);
    menuView->addAction(actionTerminal);
    _viewGroup->addAction(actionTerminal);
    menuView->addSeparator();
    actionLocal_echo = new QAction(QStringLiteral("Local echo"), this);
    actionLocal_echo->setObjectName(QStringLiteral("actionLocal_echo"));
    actionLocal_echo->setCheckable(true);
    menuView->addAction(actionLocal_echo);
    actionBackspace_sends_H = new QAction(QStringLiteral("Backspace sends ^H"), this);
    actionBackspace_sends_H->setObjectName(QStringLiteral("actionBackspace_sends_H"));
    actionBackspace_sends_H->setCheckable(true);
    menuView->addAction(actionBackspace_sends_H);
    connect(actionTerminal, &QAction::triggered, this, &MainWindow::onViewChanged);
    connect(actionLocal_echo, &QAction::toggled, this, [this](bool on) { _terminal.setLocalEcho(on); });
    connect(actionBackspace_sends_H, &QAction::toggled, this,
            [this](bool on) { _terminal.setBackspaceCtrlH(on); });
}

bool MainWindow::terminalShown() const
{
    return _logSink.viewMode() == VIEWMODE_TERMINAL;
}

// Into the view or out of it. The screen's lines go to the log as the view is left, and the screen
// starts empty when it comes back: the log then holds every line once, in the order received.
void MainWindow::showTerminal(bool on)
{
    if (!on)
        keepTerminalScreen();
    _terminal.setHistoryShown(false);
    lblTerminalMark->setVisible(on);
    terminalView->setVisible(on);
    txtEdtOutput->setVisible(!on);
    if (on) {
        terminalView->setFocus(Qt::OtherFocusReason);
        terminalView->update();
    }
    showTerminalMark();
}

void MainWindow::showTerminalHistory()
{
    _terminal.setHistoryShown(true);
    terminalView->hide();
    txtEdtOutput->show();
    // The log's end is the line above the screen's top.
    txtEdtOutput->moveCursor(QTextCursor::End);
    txtEdtOutput->verticalScrollBar()->setValue(txtEdtOutput->verticalScrollBar()->maximum());
    txtEdtOutput->setFocus(Qt::OtherFocusReason);
    showTerminalMark();
}

void MainWindow::showTerminalScreen()
{
    _terminal.setHistoryShown(false);
    txtEdtOutput->hide();
    terminalView->show();
    terminalView->setFocus(Qt::OtherFocusReason);
    showTerminalMark();
}

void MainWindow::showTerminalMark()
{
    const bool typing = terminalView->hasFocus();
    QString text = QStringLiteral("Click the screen to type to the device");
    if (_terminal.historyShown())
        text = QStringLiteral("The lines that left the screen: Esc returns to the terminal");
    else if (typing)
        text = QStringLiteral("Keys go to the device (Ctrl+Tab leaves)");
    lblTerminalMark->setText(text);
    lblTerminalMark->setStyleSheet(
        typing ? QStringLiteral("background: %1; color: %2;")
                     .arg(QLatin1String(ThemeColor::TOGGLE_ON), QLatin1String(ThemeColor::BUTTON_TEXT))
               : QString());
}

void MainWindow::feedTerminal(const RxChunk *first, const RxChunk *end)
{
    for (const RxChunk *chunk = first; chunk < end; ++chunk) {
        _logSink.receivedBytes(chunk->data);
        _terminal.receive(chunk->data);
    }
    writeTerminal(_terminal.takeReplies());
    if (_terminal.takeBell())
        QApplication::beep();
    appendTerminalHistory();
    terminalView->screenChanged();
    updateRxTxCnt();
}

// The screen's lines to the log, and so to the log file, and the screen anew: as the view is left, at
// Clear (which empties the log after), and as the window closes.
void MainWindow::keepTerminalScreen()
{
    _terminal.flushScreen();
    appendTerminalHistory();
    terminalView->screenChanged();
}

// The lines that left the screen, as one line of the log: one paragraph of the document, as a chunk of
// the ASCII view is.
void MainWindow::appendTerminalHistory()
{
    QString lines = _terminal.takeHistory();
    if (lines.isEmpty())
        return;
    lines.chop(1);
    const LogLine line = _logSink.line(timestamp(), lines, txtEdtOutput->document()->characterCount());
    if (line.shown)
        insertLine(line.ts, line.text, QColor(ThemeColor::LOG_RECEIVED));
    else
        showFullNotice();
}

void MainWindow::writeTerminal(const QByteArray &bytes)
{
    if (bytes.isEmpty() || !_link.isOpen())
        return;
    try {
        transmitBytearray(bytes);
    } catch (const Failure &e) {
        showSendFailed(e.message());
    }
}

void MainWindow::onTerminalKey(int key, Qt::KeyboardModifiers modifiers, const QString &text)
{
    if (!_link.isOpen())
        return; // nothing to type to, nor to echo
    const QByteArray bytes = _terminal.typed(key, modifiers, text, _sendPane.lineEnding());
    if (_terminal.localEcho())
        terminalView->screenChanged();
    writeTerminal(bytes);
}

void MainWindow::onTerminalPaste(const QString &text)
{
    writeTerminal(_terminal.pasted(text));
}

void MainWindow::onTerminalResized(int cols, int rows)
{
    _terminal.resize(cols, rows);
    appendTerminalHistory();
    terminalView->screenChanged();
}
