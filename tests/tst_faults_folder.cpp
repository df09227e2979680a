// The settings folder in a state the program did not leave it in: missing, read-only, or a plain file
// in its place. The window still starts and closes, and says on stdout what it could not do.
#include "windowfixture.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <cstdio>
#include <functional>
#include <unistd.h>

namespace
{

// What the program prints on stdout while `run` runs: fd 1 goes to a file for that time.
QString capturedStdout(const std::function<void()> &run)
{
    QTemporaryFile capture;
    if (!capture.open())
        return QStringLiteral("cannot capture stdout");
    std::fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    dup2(capture.handle(), STDOUT_FILENO);
    run();
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    ::close(saved);
    capture.seek(0);
    return QString::fromLocal8Bit(capture.readAll());
}

// Root ignores permission bits; the immutable flag stops even root. False when it cannot be set here.
bool setImmutable(const QString &path, bool on)
{
    if (QStandardPaths::findExecutable(QStringLiteral("chattr")).isEmpty())
        return false;
    QProcess chattr;
    chattr.start(QStringLiteral("chattr"), {on ? QStringLiteral("+i") : QStringLiteral("-i"), path});
    return chattr.waitForFinished(5000) && chattr.exitStatus() == QProcess::NormalExit &&
           chattr.exitCode() == 0;
}

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A window started and closed again; what it printed.
QString startAndClose()
{
    return capturedStdout([] {
        MainWindow w;
        part<QTextEdit>(w, "txtEdtInput")->setPlainText(QStringLiteral("31 32"));
        QVERIFY(w.close());
    });
}

} // namespace

class TestFaultsFolder : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { useTemporaryHome(); }
    void cleanup();
    void missingFolderIsMade();
    void folderThatCannotBeMade();
    void readOnlyFolder();
    void plainFileInPlaceOfTheFolder();
};

void TestFaultsFolder::cleanup()
{
    setImmutable(settingsFolder(), false);
    setImmutable(QDir::homePath(), false);
    QFile::remove(settingsFolder());
    forgetSettings();
}

void TestFaultsFolder::missingFolderIsMade()
{
    forgetSettings();
    const QString printed = startAndClose();
    QVERIFY2(printed.isEmpty(), qPrintable(printed));
    for (const char *name : {"Kolvane.xml", "QuickSend.csv", "UILayout.dat"})
        QVERIFY2(QFile::exists(settingsFolder() + QLatin1Char('/') + QLatin1String(name)), name);
}

void TestFaultsFolder::folderThatCannotBeMade()
{
    forgetSettings();
    if (!setImmutable(QDir::homePath(), true))
        QSKIP("cannot make a folder immutable here (no chattr, or a file system without the flag)");
    const QString printed = startAndClose();
    setImmutable(QDir::homePath(), false);
    QVERIFY(!QFileInfo::exists(settingsFolder()));
    for (const char *name : {"Kolvane.xml", "QuickSend.csv", "UILayout.dat"})
        QVERIFY2(printed.contains(QLatin1String(name)), qPrintable(printed));
}

void TestFaultsFolder::readOnlyFolder()
{
    startAndClose(); // leaves a full set of files
    const QString xml = settingsFolder() + QStringLiteral("/Kolvane.xml");
    const QByteArray before = contentOf(xml);
    QVERIFY(!before.isEmpty());
    if (!setImmutable(settingsFolder(), true))
        QSKIP("cannot make a folder immutable here (no chattr, or a file system without the flag)");
    const QString printed = capturedStdout([] {
        MainWindow w;
        part<QTextEdit>(w, "txtEdtInput")->setPlainText(QStringLiteral("changed while read-only"));
        QVERIFY(w.close());
    });
    setImmutable(settingsFolder(), false);
    QCOMPARE(contentOf(xml), before);
    for (const char *name : {"Kolvane.xml", "QuickSend.csv", "UILayout.dat"})
        QVERIFY2(printed.contains(QLatin1String(name)), qPrintable(printed));
}

void TestFaultsFolder::plainFileInPlaceOfTheFolder()
{
    forgetSettings();
    {
        QFile file(settingsFolder());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a folder");
    }
    const QString printed = startAndClose();
    QCOMPARE(contentOf(settingsFolder()), QByteArray("not a folder"));
    for (const char *name : {"Kolvane.xml", "QuickSend.csv", "UILayout.dat"})
        QVERIFY2(printed.contains(QLatin1String(name)), qPrintable(printed));
}

QTEST_MAIN(TestFaultsFolder)
#include "tst_faults_folder.moc"
