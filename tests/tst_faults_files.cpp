// Something other than a plain file where a stored file belongs: a pipe, a device, a folder, a link to
// nothing, or a link to a file elsewhere. The program still starts and closes, reads nothing from what
// is not a file, replaces nothing, says so on the file's usual channel, and writes through a link to a
// file, which stays a link. Each case is one run of the program in a process of its own, since the
// error log is opened once per process.
#include "app/application.h"
#include "app/mainwindow.h"
#include "persist/except_logger.h"
#include "persist/layoutenvelope.h"
#include "persist/savefile.h"
#include "settingsexample.h"
#include "transmit/sendhistory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace
{

const char ChildMode[] = "KOLVANE_TST_FILES_CHILD";
const char ProbeMessage[] = "the error log takes entries";

enum Kind { Pipe, Device, Folder, Dangling, LinkToFile };
const char *const KindNames[] = {"pipe", "device", "folder", "link to nothing", "link to a file"};

mode_t typeAt(const QString &path)
{
    struct stat info {
    };
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & S_IFMT : 0;
}

// A device node of our own that reads as /dev/zero, so that nothing the program does to it can harm the
// machine's. Without the right to make one, /dev/zero itself when this process cannot replace it;
// empty when neither is safe.
QString zeroDevice(const QString &folder)
{
    struct stat zero {
    };
    const QString node = folder + QStringLiteral("/zero");
    if (::stat("/dev/zero", &zero) == 0 &&
        ::mknod(QFile::encodeName(node).constData(), S_IFCHR | 0600, zero.st_rdev) == 0)
        return node;
    return ::geteuid() != 0 ? QStringLiteral("/dev/zero") : QString();
}

// What a file holds before a run that starts through a link to it, and what it must still hold
// afterwards: what was read came back in the save.
QByteArray seedOf(const QString &name)
{
    if (name == QLatin1String("Kolvane.xml"))
        return SETTINGS_EXAMPLE;
    if (name == QLatin1String("QuickSend.csv"))
        return "Probe,A,hello\n";
    if (name == QLatin1String("SendHistory.json"))
        return sendHistoryDocument({QStringLiteral("probe text")});
    if (name == QLatin1String("error.log"))
        return "earlier entry\n";
    QFile builtIn(QStringLiteral(":/default_layout.dat"));
    return builtIn.open(QIODevice::ReadOnly) ? builtIn.readAll() : QByteArray();
}

QByteArray keptOf(const QString &name)
{
    if (name == QLatin1String("Kolvane.xml"))
        return "<Value>31 32 FF</Value>";
    if (name == QLatin1String("UILayout.dat"))
        return QByteArray();
    return seedOf(name);
}

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Standard output without the source line numbers of the diagnostics.
QStringList diagnostics(const QByteArray &printed)
{
    static const QRegularExpression lineNumber(QStringLiteral("^\\(line \\d+\\)"));
    QStringList lines = QString::fromLocal8Bit(printed).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (QString &line : lines)
        line.remove(lineNumber);
    return lines;
}

} // namespace

class TestFaultsFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Q_INIT_RESOURCE(resources); }
    void notAPlainFile_data();
    void notAPlainFile();
    void savedThroughLinks_data();
    void savedThroughLinks();
};

void TestFaultsFiles::notAPlainFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("kind");
    for (const char *name : {"Kolvane.xml", "QuickSend.csv", "UILayout.dat", "SendHistory.json", "error.log"})
        for (int kind = Pipe; kind <= LinkToFile; ++kind)
            QTest::addRow("%s, %s", name, KindNames[kind]) << QString::fromLatin1(name) << kind;
}

void TestFaultsFiles::notAPlainFile()
{
    QFETCH(QString, name);
    QFETCH(int, kind);
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString home = tmp.filePath(QStringLiteral("home"));
    const QString elsewhere = tmp.filePath(QStringLiteral("elsewhere"));
    const QString path = home + QStringLiteral("/.kolvane/") + name;
    QVERIFY(QDir().mkpath(home + QStringLiteral("/.kolvane")) && QDir().mkpath(elsewhere));

    QString target; // where the link leads
    switch (kind) {
    case Pipe:
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        break;
    case Device:
        target = zeroDevice(elsewhere);
        if (target.isEmpty())
            QSKIP("no device node can be made here, and the system's own would be at risk");
        QVERIFY(QFile::link(target, path));
        break;
    case Folder:
        QVERIFY(QDir().mkdir(path));
        break;
    case Dangling:
        target = elsewhere + QStringLiteral("/missing/") + name;
        QVERIFY(QFile::link(target, path));
        break;
    case LinkToFile: {
        target = elsewhere + QLatin1Char('/') + name;
        QFile seeded(target);
        QVERIFY(seeded.open(QIODevice::WriteOnly) && seeded.write(seedOf(name)) > 0);
        QVERIFY(QFile::link(target, path));
        break;
    }
    }

    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QLatin1String(ChildMode), QStringLiteral("1"));
    run.setProcessEnvironment(env);
    run.start(QCoreApplication::applicationFilePath(), QStringList());
    const bool finished = run.waitForFinished(30000);
    if (!finished) {
        run.kill();
        run.waitForFinished();
    }
    const QStringList printed = diagnostics(run.readAllStandardOutput());
    const QString errors = QString::fromLocal8Bit(run.readAllStandardError());
    QVERIFY2(finished, "the start hangs");
    QCOMPARE(run.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.exitCode(), 0);

    // What stands at the path is as it was.
    if (!target.isEmpty())
        QCOMPARE(QFileInfo(path).symLinkTarget(), target);
    const QString kept = target.isEmpty() ? path : target;
    const mode_t type[] = {S_IFIFO, S_IFCHR, S_IFDIR, 0, S_IFREG};
    QCOMPARE(typeAt(kept), type[kind]);
    QCOMPARE(typeAt(QStringLiteral("/dev/zero")), mode_t(S_IFCHR));
    QCOMPARE(typeAt(QStringLiteral("/dev/null")), mode_t(S_IFCHR));
    if (kind == Folder)
        QVERIFY(QDir(path).isEmpty());
    if (kind == Dangling)
        QVERIFY(!QFileInfo::exists(elsewhere + QStringLiteral("/missing")));

    const QString errorLog =
        name == QLatin1String("error.log") ? kept : home + QStringLiteral("/.kolvane/error.log");
    const QString logged =
        typeAt(errorLog) == S_IFREG ? QString::fromLocal8Bit(contentOf(errorLog)) : QString();
    if (kind == LinkToFile) {
        const QByteArray now = contentOf(target);
        QVERIFY2(now.contains(keptOf(name)), now.constData());
        if (name == QLatin1String("UILayout.dat"))
            unpackLayout(now); // throws on anything but a layout
        if (name == QLatin1String("error.log"))
            QVERIFY(now.startsWith(seedOf(name)));
        QVERIFY2(printed.isEmpty(), qPrintable(printed.join(QLatin1Char('\n'))));
        QVERIFY2(logged.contains(QLatin1String(ProbeMessage)), qPrintable(logged));
        QVERIFY2(!logged.contains(QLatin1String("ignored")), qPrintable(logged));
        return;
    }

    // Told once when read (a link to nothing reads as no file) and once when saved.
    const QString refusals[] = {QStringLiteral("It is a pipe, not a file"),
                                QStringLiteral("It is a device, not a file"),
                                QStringLiteral("It is a folder, not a file"), QString()};
    const QString read = refusals[kind];
    QString save = read;
    if (kind == Device)
        save += QStringLiteral(": '%1'").arg(target);
    if (kind == Dangling)
        save = QStringLiteral("It links to '%1', which does not exist").arg(target);

    QStringList expected;
    if (name == QLatin1String("error.log")) {
        QVERIFY2(
            errors.contains(
                QStringLiteral("cannot open the error log %1 (%2); failures go to stderr").arg(path, save)),
            qPrintable(errors));
        QVERIFY2(errors.contains(QLatin1String(ProbeMessage)), qPrintable(errors));
    } else {
        if (!read.isEmpty()) {
            if (name == QLatin1String("Kolvane.xml"))
                expected << name + QStringLiteral(": ") + read;
            if (name == QLatin1String("QuickSend.csv"))
                expected << QStringLiteral("%1: '%2'").arg(read, path);
            if (name == QLatin1String("UILayout.dat"))
                expected << QStringLiteral("Exception on restoreLayout, ") + read;
            if (name == QLatin1String("SendHistory.json"))
                QVERIFY2(logged.contains(QStringLiteral("%1 ignored: %2").arg(path, read)),
                         qPrintable(logged));
        }
        expected << name + QStringLiteral(": ") + save;
    }
    QCOMPARE(printed, expected);
}

// Links as dotfile managers make them: relative, chained, or in a loop, which is refused.
void TestFaultsFiles::savedThroughLinks_data()
{
    QTest::addColumn<QStringList>("links"); // "name -> target", made in this order
    QTest::addColumn<QString>("file");      // what the save changes; empty when it is refused
    QTest::newRow("relative") << QStringList{"home/Kolvane.xml -> ../dotfiles/Kolvane.xml"}
                              << "dotfiles/Kolvane.xml";
    QTest::newRow("link to a link") << QStringList{"home/Kolvane.xml -> ../stow/Kolvane.xml",
                                                   "stow/Kolvane.xml -> ../dotfiles/Kolvane.xml"}
                                    << "dotfiles/Kolvane.xml";
    QTest::newRow("loop") << QStringList{"home/Kolvane.xml -> ../stow/Kolvane.xml",
                                         "stow/Kolvane.xml -> ../home/Kolvane.xml"}
                          << QString();
}

void TestFaultsFiles::savedThroughLinks()
{
    QFETCH(QStringList, links);
    QFETCH(QString, file);
    QTemporaryDir tmp;
    for (const char *folder : {"home", "stow", "dotfiles"})
        QVERIFY(QDir(tmp.path()).mkdir(QLatin1String(folder)));
    QFile earlier(tmp.filePath(QStringLiteral("dotfiles/Kolvane.xml")));
    QVERIFY(earlier.open(QIODevice::WriteOnly) && earlier.write("earlier") == 7);
    earlier.close();
    for (const QString &link : links) {
        const QStringList ends = link.split(QStringLiteral(" -> "));
        QCOMPARE(::symlink(QFile::encodeName(ends.at(1)).constData(),
                           QFile::encodeName(tmp.filePath(ends.at(0))).constData()),
                 0);
    }

    QString error;
    const bool saved = saveFileAtomically(tmp.filePath(QStringLiteral("home/Kolvane.xml")), "saved", &error);
    QCOMPARE(saved, !file.isEmpty());
    for (const QString &link : links)
        QCOMPARE(typeAt(tmp.filePath(link.section(QStringLiteral(" -> "), 0, 0))), mode_t(S_IFLNK));
    if (saved) {
        QCOMPARE(contentOf(tmp.filePath(file)), QByteArray("saved"));
        QCOMPARE(QDir(tmp.filePath(QStringLiteral("dotfiles"))).entryList(QDir::Files),
                 QStringList{"Kolvane.xml"});
    } else {
        QCOMPARE(error, QStringLiteral("Too many levels of symbolic links"));
        QCOMPARE(contentOf(tmp.filePath(QStringLiteral("dotfiles/Kolvane.xml"))), QByteArray("earlier"));
    }
}

// The program as main() runs it, with one entry in the error log, closed as soon as it is shown.
static int runProgramOnce(int argc, char **argv)
{
    installExceptLogger();
    exceptHook(QStringLiteral("Probe"), QLatin1String(ProbeMessage), QString());
    Q_INIT_RESOURCE(resources);
    Application app(argc, argv);
    MainWindow window;
    window.show();
    window.close();
    return 0;
}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsSet(ChildMode))
        return runProgramOnce(argc, argv);
    QCoreApplication app(argc, argv);
    TestFaultsFiles test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_faults_files.moc"
