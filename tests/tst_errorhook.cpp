// Failures that no handler catches: one escaping a slot during event handling, and one escaping a
// worker thread's run loop, each end as a whole entry in error.log, and the program goes on.
#include "app/application.h"
#include "persist/configpath.h"
#include "persist/except_logger.h"
#include "persist/failure.h"

#include <QDir>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

// Outside the anonymous namespace, so the trace can name it.
[[noreturn]] __attribute__((noinline)) void raiseDeepInside()
{
    throw Failure(QStringLiteral("the device answered nonsense"));
}

namespace
{

QString errorLogText()
{
    QFile file(config_root() + QStringLiteral("/error.log"));
    file.open(QIODevice::ReadOnly);
    return QString::fromLocal8Bit(file.readAll());
}

// Whether a frame of the log's traces lies in raiseDeepInside. Windows shows frames as module+offset
// only: one must fall just past the function's start in this executable.
bool traceNamesRaiseDeepInside(const QString &log)
{
#ifdef Q_OS_WIN
    const auto base = reinterpret_cast<quintptr>(GetModuleHandleW(nullptr));
    const quintptr start = reinterpret_cast<quintptr>(&raiseDeepInside) - base;
    const QRegularExpression frame(QStringLiteral("tst_errorhook\\.exe\\+0x([0-9a-f]+)"));
    for (QRegularExpressionMatchIterator it = frame.globalMatch(log); it.hasNext();) {
        const quintptr at = it.next().captured(1).toULongLong(nullptr, 16);
        if (at > start && at < start + 256)
            return true;
    }
    return false;
#else
    return log.contains(QLatin1String("raiseDeepInside"));
#endif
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
    QVERIFY(traceNamesRaiseDeepInside(log));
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
