// log/file/logfile.cpp — the log appended to a file as it is shown, or the received bytes as they came:
// choosing the file and what it holds, starting and stopping, and a failure that stops it.
#include "app/mainwindow.h"

#include "widgets/balloontip.h"
#include "widgets/logfileindicator.h"

#include <QFileDialog>
#include <QLabel>
#include <QMenu>

void MainWindow::onLogToFile()
{
    if (_logSink.file()) { // choosing the entry again stops logging
        stopLogFile();
        return;
    }
    // Logging appends: a file that exists is no reason to ask.
    const QString path =
        QFileDialog::getSaveFileName(defaultStyleWidget, QStringLiteral("Log to file"), QDir::currentPath(),
                                     QStringLiteral("Log files (*.log);;Text files (*.txt);;All files (*.*)"),
                                     nullptr, QFileDialog::DontConfirmOverwrite);
    if (path.isEmpty())
        showLogFileState(); // the entry checked itself when chosen
    else
        startLogFile(path);
}

bool MainWindow::startLogFile(const QString &path)
{
    const std::optional<LogFileStop> refused = _logSink.startFile(path);
    showLogFileState();
    if (refused)
        tellLogFileStopped(*refused);
    return !refused;
}

void MainWindow::stopLogFile()
{
    _logSink.stopFile();
    showLogFileState();
}

void MainWindow::setLogFileFormat(LogFileFormat format)
{
    _logSink.setFileFormat(format);
    (format == LogFileFormat::Raw ? actionLog_bytes_as_received : actionLog_text_as_shown)->setChecked(true);
}

void MainWindow::onLogFileFailed()
{
    if (const std::optional<LogFileStop> stop = _logSink.fileFailure()) {
        showLogFileState();
        tellLogFileStopped(*stop);
    }
}

// Once logging is off, so the line stays in the pane only.
void MainWindow::tellLogFileStopped(const LogFileStop &stop)
{
    appendOutput(timestamp(), stop.line);
    BalloonTip::showBalloon(stop.title, stop.balloon,
                            mapToGlobal(QPoint(lblRxTxCnt->geometry().right() + 20, 20)));
}

void MainWindow::showLogFileState()
{
    const LogFileWriter *file = _logSink.file();
    actionLog_to_file->setChecked(bool(file));
    actionStop_logging_to_file->setEnabled(bool(file));
    // A file holds one format from start to end: the choice waits until logging stops.
    menuLogFileFormat->menuAction()->setEnabled(!file);
    lblLogFile->showFile(file ? file->path() : QString());
}
