// widgets/logfileindicator.h — the top bar's sign that the log goes to a file: a dot and the file's
// name, just right of another control of the bar, whose moves and width changes it follows. Its tooltip,
// and so its accessible name, gives the whole path.
#pragma once

#include <QLabel>

class LogFileIndicator : public QLabel
{
    Q_OBJECT
public:
    LogFileIndicator(QWidget *anchor, QWidget *parent);

    // Shows the file; an empty path hides the indicator.
    void showFile(const QString &path);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void follow();

    QWidget *_anchor;
};

// "Logging to file: /home/me/capture.log"
QString logFileTip(const QString &path);
