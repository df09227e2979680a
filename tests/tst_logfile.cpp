// The log appended to a file as it is shown, or the device's bytes as they came: the text of each line,
// a capture through the window, refused paths, the menu, resuming at the next start, and write failures
// that stop logging and nothing else.
#include "ptypair.h"
#include "windowfixture.h"

#include "log/file/logfilewriter.h"
#include "log/pane/savedlog.h"
#include "persist/settingsdoc.h"
#include "widgets/terminalview.h"
#include "widgets/logfileindicator.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QTextTable>
#include <QToolButton>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>

namespace
{

// 14:03:27.123456 as microseconds since midnight.
const qint64 STAMP = ((14 * 60 + 3) * 60 + 27) * 1000000LL + 123456;

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

QByteArray savedLog(const MainWindow &w)
{
    return savedLogBytes(part<LogEdit>(w, "txtEdtOutput")->document()->toRawText());
}

int linesOf(const MainWindow &w, const QString &line)
{
    return part<LogEdit>(w, "txtEdtOutput")->toPlainText().split(QLatin1Char('\n')).count(line);
}

// A settings file that names only the log file.
void storeLogFileSetting(const QString &path)
{
    SettingsValues values;
    values.logFile = path;
    QDir().mkpath(settingsFolder());
    writeFile(settingsFolder() + QStringLiteral("/Kolvane.xml"), buildSettingsDocument(values));
}

// More Settings' Log file format submenu.
QMenu *logFileFormatMenu(const MainWindow &w)
{
    return part<QPushButton>(w, "btnMenu")->menu()->findChild<QMenu *>(QStringLiteral("menuLogFileFormat"));
}

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Answers the next file dialog with `path`, as a user typing it and pressing Save. A dialog that is
// still open a few seconds after the answer is cancelled, so that a fault fails the case instead of
// leaving the test in the dialog's loop. The watch ends with the object: one left running by an
// earlier case would see a later case's dialog as overdue and cancel it.
class FileDialogAnswer
{
public:
    explicit FileDialogAnswer(const QString &path) : _path(path)
    {
        QObject::connect(&_timer, &QTimer::timeout, &_timer, [this] { look(); });
        _timer.start(10);
    }

    bool cancelled() const { return _cancelled; }

private:
    void look()
    {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog) {
            if (_clock.isValid()) // answered and closed
                _timer.stop();
        } else if (!_clock.isValid()) {
            _clock.start();
            // Typed into the name field, as a user does. selectFile leaves that field alone while it has
            // the focus, which on a busy machine it may already have: the dialog then took the folder
            // and stayed open.
            if (auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                name->setText(_path);
            else
                dialog->selectFile(_path);
            static_cast<QDialog *>(dialog)->accept(); // the dialog's own checks still run
        } else if (_clock.elapsed() > 5000) {
            _cancelled = true;
            dialog->reject();
        }
    }

    const QString _path;
    QTimer _timer;
    QElapsedTimer _clock;
    bool _cancelled = false;
};

// A small tmpfs, so that a disk can be filled or made read-only. Needs root.
class SmallDisk
{
public:
    explicit SmallDisk(const QString &path) : _path(path)
    {
        QDir().mkpath(path);
        _mounted = geteuid() == 0 &&
                   mount("tmpfs", QFile::encodeName(path).constData(), "tmpfs", 0, "size=64k") == 0;
    }
    ~SmallDisk()
    {
        if (_mounted)
            umount2(QFile::encodeName(_path).constData(), MNT_DETACH);
    }
    bool isMounted() const { return _mounted; }
    bool makeReadOnly()
    {
        return mount("tmpfs", QFile::encodeName(_path).constData(), nullptr, MS_REMOUNT | MS_RDONLY,
                     "size=64k") == 0;
    }
    // Writes until the disk refuses; true when it did.
    bool fill()
    {
        QFile filler(_path + QStringLiteral("/filler"));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return false;
        const QByteArray block(4096, 'f');
        while (filler.write(block) == block.size()) {
        }
        while (filler.write("f", 1) == 1) {
        }
        return filler.error() != QFileDevice::NoError;
    }

private:
    QString _path;
    bool _mounted = false;
};

} // namespace

class TestLogFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { useTemporaryHome(); }
    void cleanup()
    {
        BalloonTip::hideBalloon();
        forgetSettings();
    }

    void refusedPaths_data();
    void refusedPaths();
    void savedTextIsThePlainText();
    void everyShownLineGoesInAsSaveLogGivesIt();
    void linesTheFullLogLeavesOutAreWritten();
    void receivedStreamReachesTheFile();
    void bytesAsReceivedCaptureTheDevice_data();
    void bytesAsReceivedCaptureTheDevice();
    void menuStartsStopsAndLoggingResumesAtStart();
    void refusedAtChoice_data();
    void refusedAtChoice();
    void refusedAtStart_data();
    void refusedAtStart();
    void writeFailureStopsLoggingAlone_data();
    void writeFailureStopsLoggingAlone();

private:
    QTemporaryDir _dir;
};

void TestLogFile::refusedPaths_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("openError");
    const QString dir = _dir.path();
    QVERIFY(QDir(dir).mkpath(QStringLiteral("folder")));
    QVERIFY(QFile::link(dir + QStringLiteral("/folder"), dir + QStringLiteral("/link-to-folder")));
    QCOMPARE(mkfifo(QFile::encodeName(dir + QStringLiteral("/pipe")).constData(), 0600), 0);
    writeFile(dir + QStringLiteral("/old.log"), "old\n");
    const QString folder = QStringLiteral("It is a folder, not a file");
    QTest::newRow("file") << dir + "/old.log" << QString() << QString();
    QTest::newRow("new file") << dir + "/new.log" << QString() << QString();
    QTest::newRow("folder") << dir + "/folder" << folder << folder;
    QTest::newRow("link to a folder") << dir + "/link-to-folder" << folder << folder;
    QTest::newRow("device") << "/dev/null"
                            << "It is a device, not a file"
                            << "It is a device, not a file";
    QTest::newRow("pipe") << dir + "/pipe"
                          << "It is a pipe, not a file"
                          << "It is a pipe, not a file";
    QTest::newRow("missing folder") << dir + "/nowhere/x.log" << QString() << errnoText(ENOENT);
}

void TestLogFile::refusedPaths()
{
    QFETCH(QString, path);
    QFETCH(QString, refusal);
    QFETCH(QString, openError);
    QCOMPARE(logFileRefusal(path), refusal);
    QString error;
    const std::unique_ptr<LogFileWriter> writer = LogFileWriter::open(path, LogFileFormat::Text, &error);
    QCOMPARE(error, openError);
    QCOMPARE(bool(writer), openError.isEmpty());
}

// The log file and "Save log" share the text: Qt's own plain text, from the raw text of any document.
void TestLogFile::savedTextIsThePlainText()
{
    QTextDocument doc;
    QTextCursor cursor(&doc);
    cursor.insertText(QStringLiteral("14:03:27.123:A\u2028B\u00e9\u00a0C\n48 65 \n"));
    cursor.insertTable(2, 2);
    cursor.insertText(QStringLiteral("cell"));
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QStringLiteral("after\u2029end \U0001F600"));
    QCOMPARE(savedLogBytes(doc.toRawText()), doc.toPlainText().toUtf8());
    QCOMPARE(savedLogBytes(QStringLiteral("A\u2028B\u00a0\n")), QByteArray("A\nB \n"));
}

void TestLogFile::everyShownLineGoesInAsSaveLogGivesIt()
{
    const QString path = _dir.filePath(QStringLiteral("lines.log"));
    writeFile(path, "from an earlier run\n");
    MainWindow w;
    QVERIFY(w.startLogFile(path));
    chooseView(w, VIEWMODE_ASCII);
    w.onReceive(RxChunk{STAMP, QByteArray("OK\r\ncaf\xE9\0\rX", 11)});
    chooseView(w, VIEWMODE_HEX_LOWERCASE);
    w.onReceive(RxChunk{-1, QByteArray("\xAB\x0D\x0A", 3)});
    chooseView(w, VIEWMODE_HEX_ASCII);
    w.onReceive(RxChunk{STAMP, QByteArray("0123456789ABCDEF!")});
    w.appendOutput(QString(), QStringLiteral("OK\r\n")); // a line after the rows takes no indent
    chooseView(w, VIEWMODE_HEX_UPPERCASE);
    w.queueReceived(RxChunk{STAMP, QByteArray("\xAB", 1)});
    w.appendOutput(QStringLiteral("14:03:28.000:"), QStringLiteral("AT\r\n")); // after the waiting chunk
    w.appendOutput(QString(), QStringLiteral("Sending file x.bin"));

    const QString saved = _dir.filePath(QStringLiteral("saved.log"));
    w.saveLogFile(saved);
    QTRY_COMPARE(contentOf(path), "from an earlier run\n" + contentOf(saved));
    QCOMPARE(contentOf(saved), QByteArray("14:03:27.123:OK\ncaf\xC3\xA9 \nX\n"
                                          "ab 0d 0a \n"
                                          "14:03:27.123:30 31 32 33 34 35 36 37 38 39 41 42 43 44 45 46 "
                                          "|0123456789ABCDEF|\n"
                                          "             21                                              |!|\n"
                                          "OK\n\n"
                                          "14:03:27.123:AB \n"
                                          "14:03:28.000:AT\n\n"
                                          "Sending file x.bin\n"));
}

void TestLogFile::linesTheFullLogLeavesOutAreWritten()
{
    const QString path = _dir.filePath(QStringLiteral("full.log"));
    MainWindow w;
    w.logSink().setCapacity(2000);
    QVERIFY(w.startLogFile(path));
    const QByteArray chunk(300, 'a'); // 900 characters in the hex view
    for (int i = 0; i < 3; ++i)
        w.onReceive(RxChunk{-1, chunk});
    w.appendOutput(QString(), QStringLiteral("31 32 "));
    QVERIFY(w.logSink().isFull());
    const QByteArray line = chunkText(chunk, VIEWMODE_HEX_UPPERCASE).toUtf8() + '\n';
    QTRY_COMPARE(contentOf(path), line + line + line + "31 32 \n"); // and not the pane's notice

    w.onClear();
    w.onReceive(RxChunk{-1, QByteArray(1, 'c')});
    QTRY_VERIFY(contentOf(path).endsWith("31 32 \n63 \n"));
}

// Through the receiver and the backlog, as a device's stream arrives.
void TestLogFile::receivedStreamReachesTheFile()
{
    PtyPair pty;
    QVERIFY(pty.isValid());
    const QString path = _dir.filePath(QStringLiteral("stream.log"));
    MainWindow w;
    chooseView(w, VIEWMODE_HEX_UPPERCASE);
    QVERIFY(w.startLogFile(path));
    part<QComboBox>(w, "cmbBaudRate")->setCurrentText(QStringLiteral("4000000"));
    part<Combo>(w, "cmbPort")->setCurrentText(pty.slavePath());
    w.onOpen(true);
    QVERIFY(w.link().isOpen());
    QByteArray data;
    for (int i = 0; i < 200000; ++i)
        data += char(i * 7);
    QVERIFY(pty.write(data));
    QTRY_COMPARE(w.logSink().receivedCount(), quint64(data.size()));
    QTRY_COMPARE(contentOf(path), savedLog(w));
    QCOMPARE(contentOf(path).size(),
             data.size() * 3 + part<LogEdit>(w, "txtEdtOutput")->document()->blockCount() - 1);
    w.closePort();
}

void TestLogFile::bytesAsReceivedCaptureTheDevice_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("ASCII") << int(VIEWMODE_ASCII);
    QTest::newRow("HEX") << int(VIEWMODE_HEX_UPPERCASE);
    QTest::newRow("HEX+ASCII") << int(VIEWMODE_HEX_ASCII);
    QTest::newRow("Terminal") << int(VIEWMODE_TERMINAL);
}

// Chosen in the menu, the device on a pseudo-terminal, timestamps on, and text typed and sent between
// the device's bytes (in the Terminal view keys typed on the screen, echoed there, too): the file is
// the device's bytes, every value, and the choice is kept for the next start.
void TestLogFile::bytesAsReceivedCaptureTheDevice()
{
    QFETCH(int, mode);
    PtyPair pty;
    QVERIFY(pty.isValid());
    const QString path = _dir.filePath(QStringLiteral("capture-%1.bin").arg(mode));
    const QString settings = settingsFolder() + QStringLiteral("/Kolvane.xml");
    QByteArray data;
    for (int i = 0; i < 100000; ++i)
        data += char(i * 7 + i / 256);
    data += QByteArray("\0\xff\r\n\x1b[2J\0", 9);
    {
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        chooseView(w, mode);
        w.setTimestampEnabled(true);
        QVERIFY(part<QAction>(w, "actionLog_text_as_shown")->isChecked());
        part<QAction>(w, "actionLog_bytes_as_received")->trigger();
        QVERIFY(!part<QAction>(w, "actionLog_text_as_shown")->isChecked());
        const FileDialogAnswer answer(path);
        part<QAction>(w, "actionLog_to_file")->trigger();
        QVERIFY(!answer.cancelled());
        QVERIFY(w.logSink().file());
        QVERIFY(!part<LogFileIndicator>(w, "lblLogFile")->isHidden());
        QVERIFY(!logFileFormatMenu(w)->menuAction()->isEnabled()); // while the file lasts
        part<QComboBox>(w, "cmbBaudRate")->setCurrentText(QStringLiteral("4000000"));
        part<Combo>(w, "cmbPort")->setCurrentText(pty.slavePath());
        w.onOpen(true);
        QVERIFY(w.link().isOpen());
        QVERIFY(pty.write(data.left(50000)));
        part<QRadioButton>(w, "rdoASC")->setChecked(true);
        QTest::keyClicks(part<QTextEdit>(w, "txtEdtInput"), QStringLiteral("AT\u00ff"));
        part<QToolButton>(w, "btnSend")->click();
        QCOMPARE(pty.readExactly(3, 2000), QByteArray("AT\xff"));
        if (mode == VIEWMODE_TERMINAL) {
            part<QAction>(w, "actionLocal_echo")->trigger();
            QTest::keyClicks(part<TerminalView>(w, "terminalView"), QStringLiteral("ls"));
            QCOMPARE(pty.readExactly(2, 2000), QByteArray("ls"));
        }
        QVERIFY(pty.write(data.mid(50000)));
        QTRY_COMPARE(w.logSink().receivedCount(), quint64(data.size()));
        QTRY_COMPARE(contentOf(path), data);
        w.closePort();
        QVERIFY(w.close());
        QVERIFY(contentOf(settings).contains("    <LogFileFormat>raw</LogFileFormat>\n"));
    }
    {
        MainWindow w; // resumes, in bytes
        QVERIFY(part<QAction>(w, "actionLog_bytes_as_received")->isChecked());
        QVERIFY(w.logSink().file());
        QCOMPARE(w.logSink().file()->format(), LogFileFormat::Raw);
        w.appendOutput(QString(), QStringLiteral("not a byte of the device"));
        w.onReceive(RxChunk{STAMP, QByteArray("\xfe", 1)});
        w.stopLogFile();
        QVERIFY(logFileFormatMenu(w)->menuAction()->isEnabled());
        QCOMPARE(contentOf(path), data + "\xfe");
        part<QAction>(w, "actionLog_text_as_shown")->trigger();
        QVERIFY(w.close());
        QVERIFY(!contentOf(settings).contains("LogFileFormat")); // back at the default: as before
    }
}

void TestLogFile::menuStartsStopsAndLoggingResumesAtStart()
{
    const QString path = _dir.filePath(QStringLiteral("menu.log"));
    const QString resumed = _dir.filePath(QStringLiteral("resumed.log"));
    const QString settings = settingsFolder() + QStringLiteral("/Kolvane.xml");
    {
        MainWindow w;
        w.show(); // a hidden window's widgets put off their resize events
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(!part<QAction>(w, "actionLog_to_file")->isChecked());
        QVERIFY(!part<QAction>(w, "actionStop_logging_to_file")->isEnabled());
        QVERIFY(part<LogFileIndicator>(w, "lblLogFile")->isHidden());

        const FileDialogAnswer answer(path);
        part<QAction>(w, "actionLog_to_file")->trigger();
        QVERIFY(!answer.cancelled());
        QVERIFY(w.logSink().file());
        QVERIFY(part<QAction>(w, "actionLog_to_file")->isChecked());
        QVERIFY(part<QAction>(w, "actionStop_logging_to_file")->isEnabled());
        QVERIFY(!part<LogFileIndicator>(w, "lblLogFile")->isHidden());
        QCOMPARE(part<LogFileIndicator>(w, "lblLogFile")->toolTip(), logFileTip(path));
        QCOMPARE(part<LogFileIndicator>(w, "lblLogFile")->accessibleName(), logFileTip(path));
        QCOMPARE(part<LogFileIndicator>(w, "lblLogFile")->x(),
                 part<QLabel>(w, "lblRxTxCnt")->geometry().right() + 9);
        w.onReceive(RxChunk{-1, QByteArray(123456, 'x')}); // the counters widen: the sign follows them
        QCOMPARE(part<LogFileIndicator>(w, "lblLogFile")->x(),
                 part<QLabel>(w, "lblRxTxCnt")->geometry().right() + 9);

        part<QAction>(w, "actionLog_to_file")->trigger(); // chosen again: stops
        QVERIFY(!w.logSink().file());
        QVERIFY(!part<QAction>(w, "actionLog_to_file")->isChecked());
        QVERIFY(!part<QAction>(w, "actionStop_logging_to_file")->isEnabled());
        QVERIFY(part<LogFileIndicator>(w, "lblLogFile")->isHidden());

        QVERIFY(w.startLogFile(path));
        part<QAction>(w, "actionStop_logging_to_file")->trigger();
        QVERIFY(!w.logSink().file());
        QVERIFY(part<LogFileIndicator>(w, "lblLogFile")->isHidden());
        QVERIFY(w.close());
        QVERIFY(!contentOf(settings).contains("LogFile")); // off: the file as before
    }
    {
        MainWindow w;
        QVERIFY(w.startLogFile(resumed));
        w.appendOutput(QString(), QStringLiteral("first run"));
        QVERIFY(w.close());
        QVERIFY(contentOf(settings).contains("    <LogFile>" + QFile::encodeName(resumed) + "</LogFile>\n"));
    }
    QCOMPARE(contentOf(resumed), QByteArray("first run\n")); // all written once the window is gone
    {
        MainWindow w;
        QVERIFY(w.logSink().file());
        QCOMPARE(part<LogFileIndicator>(w, "lblLogFile")->toolTip(), logFileTip(resumed));
        QVERIFY(part<QAction>(w, "actionLog_to_file")->isChecked());
        w.appendOutput(QString(), QStringLiteral("second run"));
        QTRY_COMPARE(contentOf(resumed), QByteArray("first run\nsecond run\n"));
    }
}

void TestLogFile::refusedAtChoice_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("reason");
    QCOMPARE(mkfifo(QFile::encodeName(_dir.filePath(QStringLiteral("choice-pipe"))).constData(), 0600), 0);
    // The dialog itself opens a folder rather than choosing it.
    QTest::newRow("device") << "/dev/null"
                            << "It is a device, not a file";
    QTest::newRow("pipe") << _dir.filePath(QStringLiteral("choice-pipe")) << "It is a pipe, not a file";
}

void TestLogFile::refusedAtChoice()
{
    QFETCH(QString, path);
    QFETCH(QString, reason);
    MainWindow w;
    const FileDialogAnswer answer(path);
    part<QAction>(w, "actionLog_to_file")->trigger();
    QVERIFY(!answer.cancelled());
    QVERIFY(!w.logSink().file());
    QVERIFY(!part<QAction>(w, "actionLog_to_file")->isChecked());
    QVERIFY(part<LogFileIndicator>(w, "lblLogFile")->isHidden());
    QCOMPARE(balloonTexts(), QStringList({QStringLiteral("Cannot log to file"), path + "\n" + reason + "."}));
    QCOMPARE(part<LogEdit>(w, "txtEdtOutput")->toPlainText(),
             QStringLiteral("Not logging to %1: %2.\n").arg(path, reason));
}

void TestLogFile::refusedAtStart_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("reason");
    QCOMPARE(mkfifo(QFile::encodeName(_dir.filePath(QStringLiteral("start-pipe"))).constData(), 0600), 0);
    QTest::newRow("pipe") << _dir.filePath(QStringLiteral("start-pipe")) << "It is a pipe, not a file";
    QTest::newRow("device") << "/dev/null"
                            << "It is a device, not a file";
    // A file that may not be written: on a read-only disk, or one's own mode for a user who is not root.
    const QString readOnly = _dir.filePath(QStringLiteral("ro/kept.log"));
    QTest::newRow("read-only file") << readOnly << errnoText(geteuid() == 0 ? EROFS : EACCES);
}

void TestLogFile::refusedAtStart()
{
    QFETCH(QString, path);
    QFETCH(QString, reason);
    SmallDisk disk(_dir.filePath(QStringLiteral("ro")));
    if (path.endsWith(QLatin1String("kept.log"))) {
        writeFile(path, "kept\n");
        if (geteuid() == 0) {
            if (!disk.isMounted() || !disk.makeReadOnly())
                QSKIP("cannot mount a read-only tmpfs here");
        } else {
            QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner));
        }
    }
    storeLogFileSetting(path);
    {
        MainWindow w;
        QVERIFY(!w.logSink().file());
        QVERIFY(part<LogFileIndicator>(w, "lblLogFile")->isHidden());
        QCOMPARE(balloonTexts(),
                 QStringList({QStringLiteral("Cannot log to file"), path + "\n" + reason + "."}));
        QCOMPARE(part<LogEdit>(w, "txtEdtOutput")->toPlainText(),
                 QStringLiteral("Not logging to %1: %2.\n").arg(path, reason));
        QVERIFY(w.close());
    }
    QVERIFY(!contentOf(settingsFolder() + QStringLiteral("/Kolvane.xml")).contains("LogFile"));
    if (path.endsWith(QLatin1String("kept.log")))
        QCOMPARE(contentOf(path), QByteArray("kept\n"));
}

void TestLogFile::writeFailureStopsLoggingAlone_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<bool>("raw"); // the file holds the received bytes
    const struct {
        const char *fault;
        QString reason;
    } faults[] = {
        {"deleted", QStringLiteral("The file was deleted")},
        {"folder removed", QStringLiteral("The file was deleted")},
        {"full", errnoText(ENOSPC)},
        {"behind", QStringLiteral("The disk did not keep up with the data")},
    };
    for (const auto &f : faults) {
        QTest::addRow("text, %s", f.fault) << f.fault << f.reason << false;
        QTest::addRow("bytes, %s", f.fault) << f.fault << f.reason << true;
    }
}

// One balloon and one line; the port stays open, the pane keeps every line, the data goes on.
void TestLogFile::writeFailureStopsLoggingAlone()
{
    QFETCH(QString, fault);
    QFETCH(QString, reason);
    QFETCH(bool, raw);
    SmallDisk disk(_dir.filePath(QStringLiteral("small")));
    if (fault == QLatin1String("full") && !disk.isMounted())
        QSKIP("mounting a small tmpfs needs root");
    const QString folder =
        _dir.filePath(fault == QLatin1String("full") ? QStringLiteral("small") : QStringLiteral("logs"));
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/x.log");
    QFile::remove(path);
    PtyPair pty;
    QVERIFY(pty.isValid());
    {
        MainWindow w;
        part<Combo>(w, "cmbPort")->setCurrentText(pty.slavePath());
        w.onOpen(true);
        QVERIFY(w.link().isOpen());
        if (raw)
            part<QAction>(w, "actionLog_bytes_as_received")->trigger();
        QVERIFY(w.startLogFile(path));
        // A line of the log; in a capture of bytes a received chunk, so that it reaches the file.
        const auto add = [&w, raw](const QByteArray &text) {
            if (raw)
                w.onReceive(RxChunk{-1, text});
            else
                w.appendOutput(QString(), QString::fromLatin1(text));
        };
        add("before");
        QTRY_COMPARE(contentOf(path), raw ? QByteArray("before") : QByteArray("before\n"));

        int lines = 1;
        if (fault == QLatin1String("deleted"))
            QVERIFY(QFile::remove(path));
        if (fault == QLatin1String("folder removed"))
            QVERIFY(QDir(folder).removeRecursively());
        if (fault == QLatin1String("full"))
            QVERIFY(disk.fill());
        if (fault == QLatin1String("behind")) {
            w.logSink().file()->pendingLimit = 1000;
            for (; lines < 101; ++lines) // within one turn: far quicker than a write
                add(QByteArray(99, 'L'));
        }
        QSignalSpy failed(&w.logSink(), &LogSink::fileFailed);
        QElapsedTimer clock;
        clock.start();
        while (failed.isEmpty() && clock.elapsed() < 5000) {
            add(QByteArray(999, 'M'));
            ++lines;
            failed.wait(5); // the writer's turn
        }
        QVERIFY(!w.logSink().file());
        const QString stopped = QStringLiteral("Logging to %1 stopped: %2.").arg(path, reason);
        QCOMPARE(balloonTexts(),
                 QStringList({QStringLiteral("Logging stopped"), path + "\n" + reason + "."}));
        QVERIFY(part<LogFileIndicator>(w, "lblLogFile")->isHidden());
        QVERIFY(!part<QAction>(w, "actionLog_to_file")->isChecked());

        const quint64 received = w.logSink().receivedCount();
        QVERIFY(pty.write("\x01\x02"));
        QTRY_COMPARE(w.logSink().receivedCount(), received + 2);
        QTest::qWait(100); // a second failure would have come by now
        QVERIFY(w.link().isOpen());
        QCOMPARE(linesOf(w, stopped), 1);
        QCOMPARE(part<LogEdit>(w, "txtEdtOutput")->document()->blockCount(),
                 lines + 1 + 1 + 1); // + stopped + chunk + end
        QVERIFY(part<LogEdit>(w, "txtEdtOutput")->toPlainText().endsWith(stopped + "\n01 02 \n"));
        w.closePort();
    }
}

QTEST_MAIN(TestLogFile)
#include "tst_logfile.moc"
