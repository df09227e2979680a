// tests/tst_except_logger.cpp — error.log: the framed entry record by record, the trace of a Failure,
// and a failure that escapes main reaching the log through std::terminate in a child process.
#include "persist/except_logger.h"
#include "persist/failure.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QtTest>

#include <cstdio>
#include <stdexcept>
#include <sys/resource.h>
#include <unistd.h>

// Not static and not inlined: the trace must be able to name it.
Q_NEVER_INLINE void kolvaneRaiseFromHelper(const QString &message)
{
    throw Failure(message);
}

namespace
{

// Only the presence of this variable counts, not its value. The tests set it in a child's
// environment alone, so the child throws instead of running the suite and starting children of its
// own.
const char ChildMode[] = "KOLVANE_TST_UNCAUGHT";
const QString Separator(80, QLatin1Char('-'));

// The message part of each record, failing the test on a record not of the form
// "yyyy-MM-dd HH:mm:ss,zzz:ERROR:Tamarok:message".
QStringList recordMessages(const QByteArray &text)
{
    static const QRegularExpression record(
        "^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2},\\d{3}:ERROR:Tamarok:(.*)$");
    QStringList messages;
    // No text means no records, which is a valid answer; the line break check below would report
    // it as a failure.
    if (text.isEmpty())
        return messages;
    if (!text.endsWith('\n')) {
        QTest::qFail("log does not end with a line break", __FILE__, __LINE__);
        return messages;
    }
    // The final line break is cut off first, since split would otherwise add an empty last line
    // that is not a record.
    const QStringList lines = QString::fromLocal8Bit(text.left(text.size() - 1)).split('\n');
    for (const QString &line : lines) {
        const QRegularExpressionMatch match = record.match(line);
        if (!match.hasMatch()) {
            QTest::qFail(qPrintable("not a record: " + line), __FILE__, __LINE__);
            return {};
        }
        messages << match.captured(1);
    }
    return messages;
}

// Takes a plain function pointer, so only lambdas without captures fit. The returned pointer keeps
// the exception alive after the handler ends, and is null when raise returns normally.
std::exception_ptr caught(void (*raise)())
{
    try {
        raise();
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

int runUncaughtChild()
{
    // The child is meant to abort, and a zero limit keeps that from leaving a core file.
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    installExceptLogger();
    // Nothing between here and main catches this, so it ends in std::terminate and the return is
    // not reached. The logger has to be installed before it.
    kolvaneRaiseFromHelper("escaped from start");
    return 0;
}

} // namespace

// The slots run in declaration order and share one growing log. A test that writes to it in this
// process collects its entries through newMessages, so the next one starts level; the tests with
// child processes use home folders of their own and leave _seen alone.
class TestExceptLogger : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void entryLayout();
    void emptyMessageGivesTwoEmptyLines();
    void twoEntriesAppend();
    void failureTraceNamesRaisingFunction();
    void otherExceptions_data();
    void otherExceptions();
    void uncaughtFailureLoggedAcrossRuns();
    void unopenableLogFallsBackToStderr();
    void diagnosticStaysOneLine_data();
    void diagnosticStaysOneLine();

private:
    // Records written since the previous call.
    QStringList newMessages();

    QTemporaryDir _tmp;
    QString _log;
    // Offset in bytes, not characters, up to which the log has been read.
    qint64 _seen = 0;
};

QStringList TestExceptLogger::newMessages()
{
    QFile file(_log);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray all = file.readAll();
    const QByteArray fresh = all.mid(int(_seen));
    // Moves on before the records are checked, so a malformed entry fails one test and is not seen
    // again by the next.
    _seen = all.size();
    return recordMessages(fresh);
}

void TestExceptLogger::initTestCase()
{
    QVERIFY(_tmp.isValid());
    // Has to come before the first install, which creates the log under this home; neither the
    // home nor the settings folder exists yet.
    qputenv("HOME", QFile::encodeName(_tmp.path() + "/home"));
    _log = _tmp.path() + "/home/.kolvane/error.log";
    QVERIFY(!QFileInfo::exists(_log));
    installExceptLogger();
    QVERIFY(QFileInfo(_log).isFile());
    QCOMPARE(QFileInfo(_log).size(), 0);
    installExceptLogger();
    QCOMPARE(QFileInfo(_log).size(), 0);
}

void TestExceptLogger::entryLayout()
{
    exceptHook("Failure", "first line\nsecond  \n\tthird", "  outer()\n    inner()  \n");
    // Trailing blanks go ("second  " becomes "second") while leading tabs and indentation stay.
    // One empty record divides message from trace, and the trace's last line break adds none.
    const QStringList expected{Separator, "Failure:",  "first line",  "second", "\tthird",
                               "",        "  outer()", "    inner()", Separator};
    QCOMPARE(newMessages(), expected);
}

void TestExceptLogger::emptyMessageGivesTwoEmptyLines()
{
    exceptHook("Failure", "", "  frame\n");
    // The first empty record is the message itself, the second the divider before the trace.
    QCOMPARE(newMessages(), (QStringList{Separator, "Failure:", "", "", "  frame", Separator}));
}

void TestExceptLogger::twoEntriesAppend()
{
    QFile file(_log);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    // Guards the startsWith check at the end, which would hold for any content if nothing had been
    // logged before.
    QVERIFY(!before.isEmpty());

    exceptHook("A", "one", "  a\n");
    exceptHook("B", "two", "  b"); // a trace without its final line break still closes properly
    QCOMPARE(newMessages(), (QStringList{Separator, "A:", "one", "", "  a", Separator, //
                                         Separator, "B:", "two", "", "  b", Separator}));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().startsWith(before));
}

void TestExceptLogger::failureTraceNamesRaisingFunction()
{
    reportUnhandledException(caught([] { kolvaneRaiseFromHelper("line one\nline two"); }));
    const QStringList messages = newMessages();
    // Six records are fixed: two separators, the type, two message lines and the divider. More
    // than seven therefore means at least two trace lines.
    QVERIFY(messages.size() > 7);
    QCOMPARE(messages.mid(0, 5), (QStringList{Separator, "Failure:", "line one", "line two", ""}));
    QCOMPARE(messages.last(), Separator);
    // Skips the five records ahead of the trace and the closing separator: of 8 messages, the 2 at
    // indexes 5 and 6 remain.
    const QStringList trace = messages.mid(5, messages.size() - 6);
    for (const QString &frame : trace)
        QVERIFY2(frame.startsWith(' '), qPrintable(frame));
    const QString text = trace.join('\n');
    const int helper = text.indexOf("kolvaneRaiseFromHelper");
    const int caller = text.indexOf("TestExceptLogger::failureTraceNamesRaisingFunction");
    QVERIFY2(helper >= 0, qPrintable(text));
    QVERIFY2(caller >= 0 && caller < helper, qPrintable(text)); // outermost call first
}

void TestExceptLogger::otherExceptions_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("typeLine");
    QTest::addColumn<QString>("messageLine");
    QTest::newRow("standard exception") << 0 << "std::out_of_range:"
                                        << "index 9";
    // A thrown int carries no text, so its message line is empty.
    QTest::newRow("anything else") << 1 << "UnknownException:"
                                   << "";
}

void TestExceptLogger::otherExceptions()
{
    QFETCH(int, kind);
    QFETCH(QString, typeLine);
    QFETCH(QString, messageLine);
    if (kind == 0)
        reportUnhandledException(caught([] { throw std::out_of_range("index 9"); }));
    else
        reportUnhandledException(caught([] { throw 42; }));
    const QStringList messages = newMessages();
    // Five records are fixed here, as the message has one line, so at least one trace line must
    // follow.
    QVERIFY(messages.size() > 5);
    QCOMPARE(messages.mid(0, 4), (QStringList{Separator, typeLine, messageLine, ""}));
    QVERIFY(messages.at(4).startsWith(' ')); // the stack where it was reported
    QCOMPARE(messages.last(), Separator);
}

// A Failure escaping main goes through std::terminate into the log; the next run appends.
void TestExceptLogger::uncaughtFailureLoggedAcrossRuns()
{
    const QString home = _tmp.path() + "/childhome";
    QVERIFY(QDir().mkpath(home + "/.kolvane"));
    const QString log = home + "/.kolvane/error.log";
    QFile earlier(log);
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier content\n");
    earlier.close();

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home);
    env.insert(ChildMode, "1");
    for (int run = 0; run < 2; ++run) {
        QProcess child;
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), QStringList());
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit); // terminate still aborts
    }

    QVERIFY(earlier.open(QIODevice::ReadOnly));
    const QByteArray all = earlier.readAll();
    QVERIFY(all.startsWith("earlier content\n"));
    // The seeded line is not in record form and is cut off before parsing.
    const QStringList messages = recordMessages(all.mid(int(qstrlen("earlier content\n"))));
    QCOMPARE(messages.count("Failure:"), 2);
    QCOMPARE(messages.count("escaped from start"), 2);
    // Two runs with one entry each, and two separators per entry.
    QCOMPARE(messages.count(Separator), 4);
    QCOMPARE(messages.filter("kolvaneRaiseFromHelper").size(), 2);
}

void TestExceptLogger::unopenableLogFallsBackToStderr()
{
    const QString home = _tmp.path() + "/blockedhome";
    QVERIFY(QDir().mkpath(home));
    QFile blocker(home + "/.kolvane"); // a plain file where the settings folder belongs
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home);
    env.insert(ChildMode, "1");
    QProcess child;
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), QStringList());
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    const QByteArray printed = child.readAllStandardError();
    QVERIFY2(printed.contains(":ERROR:Tamarok:Failure:\n"), printed.constData());
    QVERIFY2(printed.contains(":ERROR:Tamarok:escaped from start\n"), printed.constData());
    // The file in the way must not have been replaced by a folder.
    QVERIFY(QFileInfo(home + "/.kolvane").isFile());
}

void TestExceptLogger::diagnosticStaysOneLine_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("written");
    QTest::newRow("line feed in a typed port name") << "/dev/ttyUSB0\nX"
                                                    << "/dev/ttyUSB0\\nX";
    QTest::newRow("CR LF and tab") << "a\r\n\tb"
                                   << "a\\r\\n\\tb";
    QTest::newRow("escape and line separator")
        << QString("x\x1b[2Jy") + QChar(0x2028) << "x\\u001b[2Jy\\u2028";
    QTest::newRow("plain text and backslashes stay") << "C:\\Users\\ports \u00e9"
                                                     << "C:\\Users\\ports \u00e9";
}

// What stdout receives: one line, whatever the value in it holds.
void TestExceptLogger::diagnosticStaysOneLine()
{
    QFETCH(QString, value);
    QFETCH(QString, written);
    QTemporaryFile out;
    QVERIFY(out.open());
    // Empties what the test run has buffered, which would otherwise land in the temporary file.
    std::fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    QVERIFY(dup2(out.handle(), STDOUT_FILENO) >= 0);
    printDiagnostic(7, "could not save " + value);
    // Restored before the comparison, whose failure would print and return early. Output still
    // buffered at this point would miss the file, so printDiagnostic has to have flushed.
    dup2(saved, STDOUT_FILENO);
    ::close(saved);
    // The duplicated descriptor shares its file offset with out, so the write left it at the end.
    out.seek(0);
    QCOMPARE(QString::fromLocal8Bit(out.readAll()), "(line 7)could not save " + written + "\n");
}

int main(int argc, char **argv)
{
    // Checked before any application object exists, so the child fails in a bare process.
    if (qEnvironmentVariableIsSet(ChildMode))
        return runUncaughtChild();
    QCoreApplication app(argc, argv);
    TestExceptLogger test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_except_logger.moc"
