// The Terminal view: its controller without a window (bytes in, the screen, the answers and the lines that
// leave it), and the real window with bash on a pseudo-terminal as the device: typing, Tab, Ctrl+C, the
// screen's editing, the lines that left the screen in the log and found there, and the settings file.
#include "../tests/ptypair.h"
#include "log/pane/logedit.h"
#include "terminal/terminalcontrol.h"
#include "widgets/findbar.h"
#include "widgets/terminalaccessible.h"
#include "widgets/terminalview.h"
#include "windowfixture.h"

#include <QAccessible>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextDocument>
#include <QWheelEvent>

#include <atomic>
#include <csignal>
#include <thread>

#include <sys/ioctl.h>
#include <sys/wait.h>

namespace
{

QStringList screenRows(const TerminalScreen &screen)
{
    QStringList rows;
    for (int row = 0; row < screen.rows(); ++row)
        rows << QString::fromStdString(screen.rowText(row));
    return rows;
}

QByteArray readWhole(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// bash on a pseudo-terminal of its own, as a device behind a serial line: the test's thread copies the
// bytes between that terminal and the pair whose other end the window opens, and counts them.
class ShellDevice
{
public:
    ShellDevice(const QString &folder, int cols, int rows)
    {
        winsize size{};
        size.ws_col = ushort(cols);
        size.ws_row = ushort(rows);
        if (openpty(&_master, &_slave, nullptr, nullptr, &size) != 0)
            return;
        fcntl(_master, F_SETFL, fcntl(_master, F_GETFL) | O_NONBLOCK);
        const QByteArray dir = QFile::encodeName(folder);
        const QByteArray home = "HOME=" + dir;
        const char *env[] = {
            "TERM=xterm-256color", "PS1=kv$ ",     "PATH=/usr/bin:/bin", "HISTFILE=/dev/null",
            "INPUTRC=/dev/null",   "LANG=C.UTF-8", home.constData(),     nullptr};
        _pid = fork();
        if (_pid == 0) {
            setsid();
            ioctl(_slave, TIOCSCTTY, 0);
            dup2(_slave, 0);
            dup2(_slave, 1);
            dup2(_slave, 2);
            if (_slave > 2)
                ::close(_slave);
            ::close(_master);
            if (chdir(dir.constData()) == 0)
                execle("/bin/bash", "bash", "--norc", "--noprofile", "-i", nullptr, env);
            _exit(127);
        }
        _relay = std::thread([this] { relay(); });
    }
    ~ShellDevice()
    {
        _stop = true;
        if (_relay.joinable())
            _relay.join();
        if (_pid > 0) {
            kill(_pid, SIGKILL);
            waitpid(_pid, nullptr, 0);
        }
        ::close(_master);
        ::close(_slave);
    }
    QString portPath() const { return _link.slavePath(); }
    qint64 toWindow() const { return _toWindow; }
    qint64 fromWindow() const { return _fromWindow; }

private:
    void relay()
    {
        char buffer[4096];
        while (!_stop) {
            pollfd fds[2] = {{_link.masterFd(), POLLIN, 0}, {_master, POLLIN, 0}};
            poll(fds, 2, 20);
            ssize_t n;
            while ((n = ::read(_link.masterFd(), buffer, sizeof buffer)) > 0) {
                _fromWindow += n;
                writeAll(_master, buffer, n);
            }
            while ((n = ::read(_master, buffer, sizeof buffer)) > 0) {
                _link.write(QByteArray(buffer, int(n)));
                _toWindow += n;
            }
        }
    }
    static void writeAll(int fd, const char *data, ssize_t n)
    {
        while (n > 0) {
            const ssize_t done = ::write(fd, data, size_t(n));
            if (done > 0) {
                data += done;
                n -= done;
            } else {
                pollfd p{fd, POLLOUT, 0};
                poll(&p, 1, 100);
            }
        }
    }

    PtyPair _link;
    int _master = -1;
    int _slave = -1;
    pid_t _pid = -1;
    std::thread _relay;
    std::atomic<bool> _stop{false};
    std::atomic<qint64> _toWindow{0};
    std::atomic<qint64> _fromWindow{0};
};

} // namespace

class TestTerminalView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { useTemporaryHome(); }
    void init() { forgetSettings(); }

    void controllerScreenAnswersAndHistory();
    void controllerKeysAndOptions();
    void runsKeepToTheirCells_data();
    void runsKeepToTheirCells();
    void screenReaderReadsTheRows();
    void menuEntriesAndTheSettingsFile();
    void bashAsTheDevice();
};

void TestTerminalView::controllerScreenAnswersAndHistory()
{
    TerminalControl terminal;
    terminal.resize(20, 3);
    // A colour sequence and a cursor report split across chunks; five lines on three rows.
    terminal.receive("one\r\n\x1b[3");
    terminal.receive("1mtwo\x1b[0m\r\nthree\r\nfour\r\nfi\x1b[31mve\x1b[2;3H\x1b[6");
    terminal.receive("n");
    QCOMPARE(screenRows(terminal.screen()), QStringList({"three", "four", "five"}));
    QCOMPARE(terminal.screen().cell(2, 2).fg, TermColor::indexed(1));
    QCOMPARE(terminal.takeReplies(), QByteArray("\x1b[2;3R"));
    QCOMPARE(terminal.takeHistory(), QStringLiteral("one\ntwo\n"));
    QCOMPARE(terminal.takeHistory(), QString());
    terminal.receive("\x1b[c");
    QVERIFY(terminal.takeReplies().startsWith("\x1b[?"));

    // Leaving the view: the screen's lines down to the last written one, then an empty screen. A line
    // wrapped over rows, its first already off the top, leaves whole and in its place, though the cursor
    // stands above it.
    terminal.receive("\x1b[0m\x1b[2J\x1b[Hab\xc3\xa9\r\nfo");
    QCOMPARE(terminal.text(0, 1, 1, 2), QString::fromUtf8("b\xc3\xa9\nfo"));
    terminal.receive("\r\n" + QByteArray(70, 'w') + "\x1b[1;1H");
    QCOMPARE(terminal.takeHistory(), QString::fromUtf8("ab\xc3\xa9\nfo\n"));
    terminal.flushScreen();
    QCOMPARE(terminal.takeHistory(), QString(70, 'w') + "\n");
    QCOMPARE(screenRows(terminal.screen()), QStringList({"", "", ""}));
    QCOMPARE(terminal.screen().cursorRow(), 0);
    // A full-screen program's screen makes no history; the lines it hid do.
    terminal.receive("shell line\x1b[?1049hfull-screen");
    terminal.flushScreen();
    QCOMPARE(terminal.takeHistory(), QStringLiteral("shell line\n"));
    QVERIFY(!terminal.screen().altScreen());
}

void TestTerminalView::controllerKeysAndOptions()
{
    TerminalControl terminal;
    QCOMPARE(terminal.typed(Qt::Key_A, Qt::NoModifier, "a", LineEnding::None), QByteArray("a"));
    QCOMPARE(terminal.typed(Qt::Key_Return, Qt::NoModifier, "\r", LineEnding::None), QByteArray("\r"));
    QCOMPARE(terminal.typed(Qt::Key_Return, Qt::NoModifier, "\r", LineEnding::CRLF), QByteArray("\r\n"));
    QCOMPARE(terminal.typed(Qt::Key_Backspace, Qt::NoModifier, "\b", LineEnding::None), QByteArray("\x7f"));
    QCOMPARE(screenRows(terminal.screen()).first(), QString()); // no echo while it is off
    terminal.setBackspaceCtrlH(true);
    QCOMPARE(terminal.typed(Qt::Key_Backspace, Qt::NoModifier, "\b", LineEnding::None), QByteArray("\x08"));
    terminal.receive("\x1b[?1h");
    QCOMPARE(terminal.typed(Qt::Key_Up, Qt::NoModifier, QString(), LineEnding::None), QByteArray("\x1bOA"));

    terminal.setLocalEcho(true);
    for (const char *key : {"h", "i"})
        terminal.typed(Qt::Key_H, Qt::NoModifier, key, LineEnding::None);
    terminal.typed(Qt::Key_Return, Qt::NoModifier, "\r", LineEnding::None);
    QCOMPARE(screenRows(terminal.screen()).mid(0, 2), QStringList({"hi", ""}));
    QCOMPARE(terminal.screen().cursorRow(), 1);

    QCOMPARE(terminal.pasted("a\nb"), QByteArray("a\rb"));
    terminal.receive("\x1b[?2004h");
    QCOMPARE(terminal.pasted("a\nb"), QByteArray("\x1b[200~a\rb\x1b[201~"));
}

void TestTerminalView::runsKeepToTheirCells_data()
{
    QTest::addColumn<qreal>("points");
    for (const qreal points : {7.5, 8.0, 9.0, 10.0, 11.5})
        QTest::newRow(qPrintable(QString::number(points))) << points;
}

// A row drawn as one run of text ends in its last cell, whatever fraction of a pixel the font advances.
void TestTerminalView::runsKeepToTheirCells()
{
    QFETCH(qreal, points);
    TerminalControl terminal;
    TerminalView view(terminal);
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(points);
    view.setFont(font);
    const QSize cell = view.cellSize();
    view.resize(70 * cell.width() + 10, 3 * cell.height() + 10);
    terminal.resize(view.gridSize().width(), view.gridSize().height());
    terminal.receive("\x1b[?25l" + QByteArray(60, 'M')); // no cursor after them
    const QImage image = view.grab().toImage();
    int inkRight = -1;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 3; y < 3 + cell.height(); ++y)
            if (qGray(image.pixel(x, y)) < 128)
                inkRight = x;
    QVERIFY2(inkRight >= 3 + 59 * cell.width() && inkRight <= 3 + 60 * cell.width() + 1,
             qPrintable(QStringLiteral("ink ends at %1, cells are %2 wide").arg(inkRight).arg(cell.width())));
}

// A screen reader gets the rows as lines without their trailing blanks, the caret on the cursor's cell,
// and each character where the screen draws it.
void TestTerminalView::screenReaderReadsTheRows()
{
    TerminalControl terminal;
    TerminalView view(terminal);
    terminal.resize(20, 3);
    terminal.receive("ab  \r\n\x1b[31m  c\u00e9\x1b[0m\x1b[3;4H");
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(&view);
    QVERIFY(iface);
    QCOMPARE(iface->role(), QAccessible::Terminal);
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Terminal"));
    QAccessibleTextInterface *text = iface->textInterface();
    QVERIFY(text);
    const QString expected = QStringLiteral("ab\n  c\u00e9\n");
    QCOMPARE(text->characterCount(), int(expected.size()));
    QCOMPARE(text->text(0, text->characterCount()), expected);
    QCOMPARE(text->cursorPosition(), int(expected.size())); // row 3 is empty: its start
    terminal.receive("\x1b[2;3H");
    QCOMPARE(text->cursorPosition(), 5); // "ab\n  " then the cell of 'c'
    QCOMPARE(text->characterRect(5).topLeft(), view.mapToGlobal(view.cellRect(1, 2).topLeft()));
    QCOMPARE(text->offsetAtPoint(view.mapToGlobal(view.cellRect(1, 3).center())), 6);
}

void TestTerminalView::menuEntriesAndTheSettingsFile()
{
    const QString path = settingsFolder() + QStringLiteral("/Kolvane.xml");
    QByteArray before;
    {
        MainWindow w;
        w.saveSettings();
        before = readWhole(path);
        QVERIFY(!before.isEmpty());
        // The options on and off again, the view chosen and left: the file as it was.
        chooseView(w, VIEWMODE_TERMINAL);
        QVERIFY(!part<TerminalView>(w, "terminalView")->isHidden());
        QVERIFY(part<LogEdit>(w, "txtEdtOutput")->isHidden());
        part<QAction>(w, "actionLocal_echo")->trigger();
        part<QAction>(w, "actionLocal_echo")->trigger();
        part<QAction>(w, "actionBackspace_sends_H")->trigger();
        part<QAction>(w, "actionBackspace_sends_H")->trigger();
        chooseView(w, VIEWMODE_HEX_UPPERCASE);
        QVERIFY(part<TerminalView>(w, "terminalView")->isHidden());
        QVERIFY(!part<LogEdit>(w, "txtEdtOutput")->isHidden());
        w.saveSettings();
        QCOMPARE(readWhole(path), before);

        chooseView(w, VIEWMODE_TERMINAL);
        QVERIFY(part<QAction>(w, "actionTerminal")->isChecked());
        QVERIFY(!part<QAction>(w, "actionHEX_UPPERCASE")->isChecked());
        part<QAction>(w, "actionLocal_echo")->trigger();
        w.saveSettings();
    }
    const QByteArray after = readWhole(path);
    QVERIFY(after.contains("<ViewMode>Terminal</ViewMode>"));
    MainWindow w;
    QVERIFY(part<QAction>(w, "actionTerminal")->isChecked());
    QVERIFY(part<QAction>(w, "actionLocal_echo")->isChecked());
    QVERIFY(!part<QAction>(w, "actionBackspace_sends_H")->isChecked());
    QVERIFY(!part<TerminalView>(w, "terminalView")->isHidden());
    w.saveSettings();
    QCOMPARE(readWhole(path), after);
}

void TestTerminalView::bashAsTheDevice()
{
    QTemporaryDir folder;
    QFile sample(folder.filePath(QStringLiteral("kolvane-sample.txt")));
    QVERIFY(sample.open(QIODevice::WriteOnly));
    sample.close();
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("kolvane-dir")));

    MainWindow w;
    w.resize(900, 700);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    chooseView(w, VIEWMODE_TERMINAL);
    auto *view = part<TerminalView>(w, "terminalView");
    QTRY_VERIFY(view->hasFocus());
    const TerminalScreen &screen = w.terminal().screen();
    QCOMPARE(QSize(screen.cols(), screen.rows()), view->gridSize());
    QVERIFY(screen.rows() >= 12);

    ShellDevice device(folder.path(), screen.cols(), screen.rows());
    const QString logPath = folder.filePath(QStringLiteral("terminal.log"));
    QVERIFY(w.startLogFile(logPath));
    part<Combo>(w, "cmbPort")->setCurrentText(device.portPath());
    w.onOpen(true);
    QVERIFY(w.link().isOpen());
    const auto shows = [&](const QString &row) { return screenRows(screen).contains(row); };
    const auto type = [&](const QString &line) {
        QTest::keyClicks(view, line);
        QTest::keyClick(view, Qt::Key_Return);
    };
    QTRY_VERIFY_WITH_TIMEOUT(shows("kv$"), 10000);

    type("echo hi");
    QTRY_VERIFY(shows("hi"));
    // A selection dragged over the row copies with Ctrl+Shift+C; Ctrl+Shift+V pastes to the device.
    const int hiRow = screenRows(screen).indexOf("hi");
    const QPoint cell(view->cellSize().width(), view->cellSize().height());
    const QPoint origin(3 + cell.x() / 2, 3 + hiRow * cell.y() + cell.y() / 2);
    QTest::mousePress(view, Qt::LeftButton, {}, origin);
    QTest::mouseMove(view, origin + QPoint(2 * cell.x(), 0));
    QTest::mouseRelease(view, Qt::LeftButton, {}, origin + QPoint(2 * cell.x(), 0));
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("hi"));
    QApplication::clipboard()->setText(QStringLiteral("echo pasted"));
    QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(view, Qt::Key_Return);
    QTRY_VERIFY(shows("pasted"));
    QInputMethodEvent composed;
    composed.setCommitString(QString::fromUtf8("echo \xc3\xa9t\xc3\xa9")); // as an input method gives it
    QApplication::sendEvent(view, &composed);
    QTest::keyClick(view, Qt::Key_Return);
    QTRY_VERIFY(shows(QString::fromUtf8("\xc3\xa9t\xc3\xa9")));
    type("printf 'abc\\rXY\\n'");
    QTRY_VERIFY(shows("XYc"));
    QTest::keyClicks(view, "echo abx");
    QTest::keyClick(view, Qt::Key_Backspace);
    type("c");
    QTRY_VERIFY(shows("abc"));
    // The arrows edit the line and recall it, as readline reads them.
    QTest::keyClicks(view, "echo xz");
    QTest::keyClick(view, Qt::Key_Left);
    type("y");
    QTRY_VERIFY(shows("xyz"));
    QTest::keyClick(view, Qt::Key_Up);
    QTest::keyClick(view, Qt::Key_Return);
    QTRY_COMPARE(screenRows(screen).count("xyz"), 2);
    // ls colours a folder's name: its cells take the colour, its sequence shows nowhere.
    type("ls --color=always -d kolvane-dir");
    QTRY_VERIFY(shows("kolvane-dir"));
    const int dirRow = screenRows(screen).lastIndexOf("kolvane-dir");
    QVERIFY(screen.cell(dirRow, 0).fg != TermColor::Default);
    QVERIFY(!screenRows(screen).join(QString()).contains("[0"));
    QTest::keyClicks(view, "ls kolvane-s");
    QTest::keyClick(view, Qt::Key_Tab); // to bash, which completes the name
    QCOMPARE(QApplication::focusWidget(), view);
    QTest::keyClick(view, Qt::Key_Return);
    QTRY_VERIFY(shows("kolvane-sample.txt"));
    type("sleep 100");
    QTRY_VERIFY(shows("kv$ sleep 100"));
    QTest::qWait(200);
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    type("echo back");
    QTRY_VERIFY_WITH_TIMEOUT(shows("back"), 5000); // not after 100 s

    type("clear");
    QTRY_COMPARE(screenRows(screen).first(), QStringLiteral("kv$"));
    QCOMPARE(screenRows(screen).mid(1).join(QString()), QString());
    type("tput cup 5 10; echo X");
    QTRY_COMPARE(screenRows(screen).value(5), QStringLiteral("          X"));
    // The screen's answer reaches the device: bash reads the cursor report it asked for.
    type("printf '\\e[6n'; read -rs -d R at; echo \"at ${at#*[}\"");
    // The report names the row the answer is then printed on.
    const QRegularExpression report(QStringLiteral("^at ([0-9]+);1$"));
    QTRY_VERIFY(screenRows(screen).indexOf(report) >= 0);
    const int reportRow = screenRows(screen).indexOf(report);
    QCOMPARE(report.match(screenRows(screen).at(reportRow)).captured(1).toInt(), reportRow + 1);

    // Lines that leave the top are the log's lines, and a find searches them.
    type(QStringLiteral("seq 1 %1").arg(screen.rows() + 100));
    QTRY_VERIFY(shows(QString::number(screen.rows() + 100)));
    QTRY_VERIFY(part<LogEdit>(w, "txtEdtOutput")->document()->toPlainText().contains("\n57\n"));
    QVERIFY(!part<LogEdit>(w, "txtEdtOutput")->document()->toPlainText().contains("\x1b"));
    w.stopLogFile();
    QVERIFY(readWhole(logPath).contains("\n57\n"));
    QVERIFY(!readWhole(logPath).contains("\x1b"));
    QTest::keyClick(view, Qt::Key_F, Qt::ControlModifier); // the window's shortcut, not the device's
    auto *findBar = part<FindBar>(w, "findBar");
    QVERIFY(findBar->isVisible());
    QVERIFY(part<LogEdit>(w, "txtEdtOutput")->isVisible());
    QVERIFY(!view->isVisible());
    QTest::keyClicks(findBar->textField(), "seq 1 ");
    const LogSearch &search = w.findControl().search();
    QTRY_VERIFY(!search.finding() && search.counted());
    QCOMPARE(search.count(), 1);
    QTest::keyClick(findBar->textField(), Qt::Key_Escape);
    QVERIFY(view->isVisible());
    QTRY_VERIFY(view->hasFocus());
    QTest::keyClick(view, Qt::Key_PageUp, Qt::ShiftModifier);
    QVERIFY(part<LogEdit>(w, "txtEdtOutput")->isVisible());
    QTest::keyClick(part<LogEdit>(w, "txtEdtOutput"), Qt::Key_Escape);
    QVERIFY(view->isVisible());
    // And by the wheel: up into the history, down past its end.
    const auto wheel = [](QWidget *on, int delta) {
        QWheelEvent turn(QPointF(5, 5), QPointF(on->mapToGlobal(QPoint(5, 5))), QPoint(), QPoint(0, delta),
                         Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(on, &turn);
    };
    wheel(view, 120);
    QVERIFY(part<LogEdit>(w, "txtEdtOutput")->isVisible());
    wheel(part<LogEdit>(w, "txtEdtOutput")->viewport(), -120);
    QVERIFY(view->isVisible());

    // The screen follows the pane's size.
    w.resize(700, 500);
    QTRY_COMPARE(QSize(screen.cols(), screen.rows()), view->gridSize());
    QVERIFY(screen.cols() < 80);

    // Another view and back: the screen's lines go to the log, the bytes then are shown as the view
    // shows them, and the screen comes back empty and working.
    chooseView(w, VIEWMODE_ASCII);
    QVERIFY(!view->isVisible());
    QVERIFY(part<LogEdit>(w, "txtEdtOutput")->document()->toPlainText().contains("kv$ seq 1 "));
    type("echo ascii");
    QTRY_VERIFY(part<LogEdit>(w, "txtEdtOutput")->document()->toPlainText().contains("\nascii\n"));
    QTRY_VERIFY(part<LogEdit>(w, "txtEdtOutput")->document()->toPlainText().endsWith("kv$ \n"));
    QTRY_COMPARE(qint64(w.logSink().receivedCount()), device.toWindow());
    chooseView(w, VIEWMODE_TERMINAL);
    QCOMPARE(screenRows(screen).join(QString()), QString());
    QTRY_VERIFY(view->hasFocus());
    type("echo again");
    QTRY_VERIFY(shows("again"));

    // Clear empties the screen with the log.
    QTest::mouseClick(part<QPushButton>(w, "btnClear"), Qt::LeftButton);
    QCOMPARE(screenRows(screen).join(QString()), QString());
    QCOMPARE(part<LogEdit>(w, "txtEdtOutput")->document()->toPlainText(), QString());
    type("echo cleared");
    QTRY_VERIFY(shows("cleared"));

    // Every byte counted, both ways, and the keyboard leaves the screen with Ctrl+Tab.
    QTRY_COMPARE(qint64(w.logSink().receivedCount()), device.toWindow());
    QTRY_COMPARE(qint64(w.logSink().sentCount()), device.fromWindow());
    QTest::keyClick(view, Qt::Key_Tab, Qt::ControlModifier);
    QVERIFY(QApplication::focusWidget() != view);
    w.closePort();

    // The history stays where it is read while more lines leave the screen.
    view->setFocus();
    QTest::keyClick(view, Qt::Key_PageUp, Qt::ShiftModifier);
    QScrollBar *bar = part<LogEdit>(w, "txtEdtOutput")->verticalScrollBar();
    bar->setValue(bar->maximum() / 2);
    const int held = bar->value();
    w.onReceive(RxChunk{-1, QByteArray("more\r\n").repeated(200)});
    QVERIFY(part<LogEdit>(w, "txtEdtOutput")->document()->toPlainText().contains("more\nmore\n"));
    QCOMPARE(bar->value(), held);

    // Closing the window keeps what the screen still shows in the log file.
    const QString lastPath = folder.filePath(QStringLiteral("last.log"));
    QVERIFY(w.startLogFile(lastPath));
    w.onReceive(RxChunk{-1, "the screen's last line"});
    w.close();
    w.stopLogFile();
    QVERIFY(readWhole(lastPath).contains("the screen's last line"));
}

QTEST_MAIN(TestTerminalView)
#include "tst_terminalview.moc"
