// tests/tst_configpath.cpp — the settings folder under a home folder of our own (on Windows, beside
// the executable). The folder is decided once per run, so HOME is set before the first call and the
// cases run in order.
#include "persist/configpath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

class TestConfigPath : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void createsFolderWithMissingParents();
    void existingFilesUntouched();
    void removedFolderCreatedAgain();
    void plainFileInTheWay();

private:
    QTemporaryDir _tmp;
    QString _home;
    QString _root;
};

void TestConfigPath::initTestCase()
{
    QVERIFY(_tmp.isValid());
#ifdef Q_OS_WIN
    // Beside the executable, in the suite's own folder; one left by an earlier run goes first.
    _root = QCoreApplication::applicationDirPath() + "/Settings";
    QVERIFY(QDir(_root).removeRecursively());
#else
    _home = _tmp.path() + "/not/yet/home";
    _root = _home + "/.kolvane";
    qputenv("HOME", QFile::encodeName(_home));
#endif
}

void TestConfigPath::createsFolderWithMissingParents()
{
    QVERIFY(!QFileInfo::exists(_tmp.path() + "/not"));
    QCOMPARE(config_root(), _root);
    QCOMPARE(get_config_path("Kolvane.xml"), QDir::toNativeSeparators(_root + "/Kolvane.xml"));
    QVERIFY(QFileInfo(_root).isDir());
    QVERIFY(!QFileInfo::exists(_root + "/Kolvane.xml")); // the path only, never the file
}

void TestConfigPath::existingFilesUntouched()
{
    QFile file(_root + "/QuickSend.csv");
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("kept\n");
    file.close();
    const QDateTime written = QFileInfo(file).lastModified();

    QVERIFY(ensure_root());
    QCOMPARE(get_config_path("QuickSend.csv"), QDir::toNativeSeparators(file.fileName()));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("kept\n"));
    QCOMPARE(QFileInfo(file).lastModified(), written);
    QCOMPARE(QDir(_root).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"QuickSend.csv"});
}

// Nothing remembers that the folder was made: the next save after a removal makes it again.
void TestConfigPath::removedFolderCreatedAgain()
{
    QVERIFY(QDir(_root).removeRecursively());
    QCOMPARE(get_config_path("UILayout.dat"), QDir::toNativeSeparators(_root + "/UILayout.dat"));
    QVERIFY(QFileInfo(_root).isDir());
}

void TestConfigPath::plainFileInTheWay()
{
    QVERIFY(QDir(_root).removeRecursively());
    QFile blocker(_root);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.write("not a folder");
    blocker.close();

    QVERIFY(!ensure_root());
    QCOMPARE(get_config_path("error.log"),
             QDir::toNativeSeparators(_root + "/error.log")); // still a path; opening it fails
    QVERIFY(!QFile(get_config_path("error.log")).open(QIODevice::WriteOnly));
    QVERIFY(QFileInfo(_root).isFile());
    QVERIFY(blocker.open(QIODevice::ReadOnly));
    QCOMPARE(blocker.readAll(), QByteArray("not a folder"));
}

QTEST_GUILESS_MAIN(TestConfigPath)
#include "tst_configpath.moc"
