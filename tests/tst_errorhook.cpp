// Failures that no handler catches: one escaping a slot during event handling, and one escaping a
// worker thread's run loop, each end as a whole entry in error.log, and the program goes on.
#include "app/application.h"
#include "persist/except_logger.h"
#include "persist/failure.h"

#include <QDir>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest>

// Outside the anonymous namespace, so the trace can name it.
[[noreturn]] __attribute__((noinline)) void raiseDeepInside()
{
    throw Failure(QStringLiteral("the device answered nonsense"));
}

namespace
{

QString errorLogText()
{
    QFile file(QDir::homePath() + QStringLiteral("/.kolvane/error.log"));
    file.open(QIODevice::ReadOnly);
    return QString::fromLocal8Bit(file.readAll());
}

// The error log's entries: the text between each pair of separator records.
int entryCount(const QString &log)
{
    return log.count(QRegularExpression(QStringLiteral(":ERROR:Tamarok:-{80}\\n"))) / 2;
}

class Thrower : public QObject
{
public:
    void fail() { raiseDeepInside(); }
};

class FailingWorker : public QThread
{
protected:
    void run() override
    {
        runLoggingUnhandled([] { throw std::runtime_error("worker gave up"); });
    }
};

} // namespace

class TestErrorHook : public QObject
{
    Q_OBJECT

private slots:
    void failureEscapingASlotIsLoggedAndTheLoopGoesOn();
    void failureEscapingAWorkerIsLogged();
};

void TestErrorHook::failureEscapingASlotIsLoggedAndTheLoopGoesOn()
{
    const int before = entryCount(errorLogText());
    Thrower thrower;
    bool later = false;
    QTimer::singleShot(0, &thrower, &Thrower::fail);
    QTimer::singleShot(20, [&later] { later = true; });
    QTRY_VERIFY(later); // the event loop went on after the failure
    const QString log = errorLogText();
    QCOMPARE(entryCount(log), before + 1);
    const QStringList lines = log.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QRegularExpression record(
        QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d,\\d{3}:ERROR:Tamarok:(.*)$"));
    for (const QString &line : lines)
        QVERIFY2(record.match(line).hasMatch(), qPrintable(line));
    const int start = lines.indexOf(QRegularExpression(QStringLiteral(".*:Tamarok:Failure:$")));
    QVERIFY(start > 0);
    QCOMPARE(record.match(lines[start + 1]).captured(1), QStringLiteral("the device answered nonsense"));
    QCOMPARE(record.match(lines[start + 2]).captured(1), QString());
    // The trace was taken where the failure was raised, not where it was caught.
    QVERIFY(log.contains(QLatin1String("raiseDeepInside")));
}

void TestErrorHook::failureEscapingAWorkerIsLogged()
{
    const int before = entryCount(errorLogText());
    FailingWorker worker;
    worker.start();
    QVERIFY(worker.wait(5000));
    const QString log = errorLogText();
    QCOMPARE(entryCount(log), before + 1);
    QVERIFY(log.contains(QLatin1String(":ERROR:Tamarok:std::runtime_error:")));
    QVERIFY(log.contains(QLatin1String(":ERROR:Tamarok:worker gave up")));
}

int main(int argc, char *argv[])
{
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    installExceptLogger();
    Application app(argc, argv);
    TestErrorHook test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_errorhook.moc"
