// Saving on a full disk: the settings folder on a tiny tmpfs that is filled up between two saves. The
// second, bigger save fails, and the files of the first stay whole.
#include "persist/savefile.h"
#include "windowfixture.h"

#include <QFile>
#include <QTemporaryDir>

#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace
{

const char *const StoredFiles[] = {"Kolvane.xml", "QuickSend.csv", "UILayout.dat", "SendHistory.json"};

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes until the file system refuses; true when it did refuse.
bool fillDisk(const QString &path)
{
    QFile filler(path);
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    const QByteArray block(4096, 'f');
    for (int i = 0; i < 1 << 16; ++i)
        if (filler.write(block) != block.size())
            break;
    // Then byte by byte, so not even a small file fits.
    while (filler.write("f", 1) == 1) {
    }
    return filler.error() != QFileDevice::NoError;
}

} // namespace

class TestFaultsFullDisk : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void aSaveInPiecesFailsWhole();
    void failedSavesLeaveThePreviousFilesWhole();

private:
    std::unique_ptr<QTemporaryDir> _base;
    QString _mount;
    bool _mounted = false;
};

void TestFaultsFullDisk::initTestCase()
{
    // The settings folder is decided once per process: HOME must point into the small disk first.
    _base = std::make_unique<QTemporaryDir>();
    QVERIFY(_base->isValid());
    _mount = _base->path() + QStringLiteral("/disk");
    QVERIFY(QDir().mkpath(_mount));
    if (geteuid() != 0)
        QSKIP("mounting a small tmpfs needs root");
    if (mount("tmpfs", _mount.toLocal8Bit().constData(), "tmpfs", 0, "size=64k") != 0)
        QSKIP(qPrintable(
            QStringLiteral("cannot mount a tmpfs here: %1").arg(QString::fromLocal8Bit(strerror(errno)))));
    _mounted = true;
    qputenv("HOME", _mount.toLocal8Bit());
    initResources();
}

void TestFaultsFullDisk::cleanupTestCase()
{
    if (_mounted)
        umount2(_mount.toLocal8Bit().constData(), MNT_DETACH);
    _base.reset();
}

// A save made a piece at a time (the plot's export) that the disk refuses after its first pieces: the
// earlier file stays whole and no temporary file is left.
void TestFaultsFullDisk::aSaveInPiecesFailsWhole()
{
    const QString path = _mount + QStringLiteral("/plot.csv");
    QVERIFY(saveFileAtomically(path, QByteArray("earlier"), nullptr));
    int pieces = 0;
    QString error;
    QVERIFY(!saveFileAtomically(
        path, [&] { return ++pieces <= 10 ? QByteArray(16 * 1024, 'p') : QByteArray(); }, &error));
    QVERIFY(pieces > 1 && pieces <= 10);
    QVERIFY(!error.isEmpty());
    QCOMPARE(contentOf(path), QByteArray("earlier"));
    QCOMPARE(QDir(_mount).entryList(QDir::Files | QDir::Hidden), QStringList{"plot.csv"});
    QVERIFY(QFile::remove(path));
}

void TestFaultsFullDisk::failedSavesLeaveThePreviousFilesWhole()
{
    {
        MainWindow w;
        part<QTextEdit>(w, "txtEdtInput")->setPlainText(QStringLiteral("31 32 33"));
        w.initQuickSendButton(0, QStringLiteral("1"), QStringLiteral("H"), QStringLiteral("AA BB"));
        w.rememberSent();
        QVERIFY(w.close());
    }
    QMap<QString, QByteArray> before;
    for (const char *name : StoredFiles) {
        before[name] = contentOf(settingsFolder() + QLatin1Char('/') + QLatin1String(name));
        QVERIFY2(!before[name].isEmpty(), name);
    }

    const QString savedLog = _mount + QStringLiteral("/saved.log");
    {
        MainWindow w;
        w.appendOutput(QString(), QStringLiteral("first log"));
        w.saveLogFile(savedLog);
    }
    QCOMPARE(contentOf(savedLog), QByteArray("first log\n"));

    QVERIFY(fillDisk(_mount + QStringLiteral("/filler")));
    {
        MainWindow w;
        w.appendOutput(QString(), QString(100000, QLatin1Char('L')));
        w.saveLogFile(savedLog);
        QCOMPARE(contentOf(savedLog), QByteArray("first log\n")); // a log saved over keeps the old one
        QCOMPARE(part<QTextEdit>(w, "txtEdtInput")->toPlainText(),
                 QStringLiteral("31 32 33")); // the first save loads
        part<QTextEdit>(w, "txtEdtInput")->setPlainText(QString(5000, QLatin1Char('H')));
        w.rememberSent();
        part<QTextEdit>(w, "txtEdtInput")->setPlainText(QString(200000, QLatin1Char('7')));
        for (int row = 0; row < w.quickSend().rows().size(); ++row) {
            const QuickSendRow &data = w.quickSend().row(row);
            w.initQuickSendButton(row, data.cmd, data.opt, QString(5000, QLatin1Char('E')));
        }
        w.resize(w.width() + 37, w.height() + 23); // a different layout to store
        QVERIFY(w.close());
    }
    for (const char *name : StoredFiles)
        QVERIFY2(contentOf(settingsFolder() + QLatin1Char('/') + QLatin1String(name)) == before[name], name);
    // No half-written temporary file is left to take the space either.
    for (const QString &name : QDir(settingsFolder()).entryList(QDir::Files | QDir::Hidden))
        QVERIFY2(name == QLatin1String("error.log") || before.contains(name), qPrintable(name));
}

QTEST_MAIN(TestFaultsFullDisk)
#include "tst_faults_fulldisk.moc"
