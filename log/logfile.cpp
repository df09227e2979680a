// log/logfile.cpp — the log appended to a file as it is shown: choosing the file, starting and stopping,
// and a failure that stops it.
#include "app/mainwindow.h"

#include "widgets/balloontip.h"
#include "widgets/logfileindicator.h"

#include <QFileDialog>
#include <QLabel>

void MainWindow::onLogToFile()
{
    if (_logFile) { // choosing the entry again stops logging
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
    stopLogFile();
    QString error;
    _logFile = LogFileWriter::open(path, &error);
    if (!_logFile) {
        tellLogFileStopped(QStringLiteral("Cannot log to file"),
                           QStringLiteral("Not logging to %1: %2.").arg(path, error), path, error);
        return false;
    }
    connect(_logFile.get(), &LogFileWriter::failed, this, &MainWindow::onLogFileFailed, Qt::QueuedConnection);
    showLogFileState();
    return true;
}

void MainWindow::stopLogFile()
{
    _logFile.reset(); // what waits is written first
    showLogFileState();
}

// A failure signalled by a writer already replaced or stopped is no news.
void MainWindow::onLogFileFailed()
{
    if (!_logFile)
        return;
    const QString reason = _logFile->failure();
    if (reason.isEmpty())
        return;
    const QString path = _logFile->path();
    stopLogFile();
    tellLogFileStopped(QStringLiteral("Logging stopped"),
                       QStringLiteral("Logging to %1 stopped: %2.").arg(path, reason), path, reason);
}

// Once logging is off, so the line stays in the pane only.
void MainWindow::tellLogFileStopped(const QString &title, const QString &line, const QString &path,
                                    const QString &reason)
{
    appendOutput(timestamp(), line);
    BalloonTip::showBalloon(title, QStringLiteral("%1\n%2.").arg(path, reason),
                            mapToGlobal(QPoint(lblRxTxCnt->geometry().right() + 20, 20)));
}

void MainWindow::showLogFileState()
{
    actionLog_to_file->setChecked(bool(_logFile));
    actionStop_logging_to_file->setEnabled(bool(_logFile));
    lblLogFile->showFile(_logFile ? _logFile->path() : QString());
}
