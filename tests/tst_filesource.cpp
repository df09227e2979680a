// tests/tst_filesource.cpp — the bytes a file send gives as the writer pulls them: every byte of a file
// past 2 GiB, text converted the same whatever the pieces, and each failure where it belongs.
#include "transmit/filesource.h"

#include "transmit/payload.h"
#include "transmit/textfile.h"

#include <QtTest>

#include <QTemporaryDir>
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
#include <QTextCodec>
#endif

class TestFileSource : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void fileBeyondTwoGiBGivesEveryByte();
    void asciiTextIsTheSameInAnyPieces_data();
    void asciiTextIsTheSameInAnyPieces();
    void failures_data();
    void failures();
    void hexTextOverTheLimitIsRefusedAtOnce();

private:
    QString write(const QString &name, const QByteArray &bytes);
    QTemporaryDir _dir;
};

namespace
{

// All the bytes the source gives, in pieces of at most `piece`.
QByteArray drain(SendSource &source, qsizetype piece)
{
    QByteArray all;
    for (QByteArray next = source.next(piece); !next.isEmpty(); next = source.next(piece)) {
        if (next.size() > piece)
            qFatal("a piece of %d bytes, asked for %d", int(next.size()), int(piece));
        all += next;
    }
    return all;
}

} // namespace

void TestFileSource::initTestCase()
{
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
#endif
    QVERIFY(_dir.isValid());
}

QString TestFileSource::write(const QString &name, const QByteArray &bytes)
{
    const QString path = _dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write the fixture %s", qPrintable(path));
    return path;
}

// A sparse file: counting and placing past 2^31 needs 64-bit offsets everywhere, which a file of a
// few megabytes cannot show.
void TestFileSource::fileBeyondTwoGiBGivesEveryByte()
{
    constexpr qint64 size = (qint64(1) << 31) + 1000;
    constexpr qint64 marks[] = {(qint64(1) << 31) - 2, (qint64(1) << 31) + 500, size - 1};
    {
        QFile file(_dir.filePath(QStringLiteral("big.bin")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(size));
        for (const qint64 at : marks)
            QVERIFY(file.seek(at) && file.putChar('M'));
    }
    const std::unique_ptr<SendSource> source =
        openFileSource(_dir.filePath(QStringLiteral("big.bin")), QuickSendForm::BinaryFile);
    const std::atomic<bool> stop{false};
    QCOMPARE(source->prepare(stop), size);
    qint64 given = 0;
    int found = 0;
    for (QByteArray piece = source->next(64 * 1024); !piece.isEmpty(); piece = source->next(64 * 1024)) {
        for (const qint64 at : marks)
            if (at >= given && at < given + piece.size())
                found += piece.at(int(at - given)) == 'M';
        given += piece.size();
    }
    QCOMPARE(given, size);
    QCOMPARE(found, 3);
}

// Pieces far smaller than the blocks the file is decoded in, and a file long enough that a character
// and a CR LF pair straddle a block's end.
void TestFileSource::asciiTextIsTheSameInAnyPieces_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("sent");
    QTest::newRow("line ends") << QByteArray("a\r\nb\rc\n") << QByteArray("a\nb\nc\n");
    QTest::newRow("latin-1 letters from UTF-8")
        << QByteArray("caf\xC3\xA9 \xC3\xBF") << QByteArray("caf\xE9 \xFF");
    const QByteArray fill(64 * 1024 - 1, 'x');
    QTest::newRow("CR LF across a block") << fill + "\r\nz" << fill + "\nz";
    QTest::newRow("character across a block") << fill + "\xC3\xA9z" << fill + "\xE9z";
}

void TestFileSource::asciiTextIsTheSameInAnyPieces()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, sent);
    const QString path = write(QStringLiteral("text.txt"), bytes);
    for (const qsizetype piece : {qsizetype(1), qsizetype(7), qsizetype(64 * 1024)}) {
        const std::unique_ptr<SendSource> source = openFileSource(path, QuickSendForm::AsciiFile);
        QCOMPARE(source->prepare(std::atomic<bool>{false}), qint64(sent.size()));
        QCOMPARE(drain(*source, piece), sent);
    }
}

void TestFileSource::failures_data()
{
    QTest::addColumn<int>("form");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("where"); // open, prepare or next: what fails
    QTest::addColumn<QString>("words");
    QTest::newRow("AF does not decode, far in")
        << int(QuickSendForm::AsciiFile) << QByteArray(200000, 'a') + "\xFF"
        << "prepare"
        << "byte 0xff in position 200000";
    // Decoding is checked through the whole file before the text's own failure is told.
    QTest::newRow("AF decoding fails before a wide character")
        << int(QuickSendForm::AsciiFile) << QByteArray("\xE2\x82\xAC ok \xFF") << "prepare"
        << "position 7";
    QTest::newRow("AF wide character")
        << int(QuickSendForm::AsciiFile) << QByteArray("ok \xE2\x82\xAC") << "next"
        << "(U+20AC) does not fit in a byte";
    QTest::newRow("HF not hexadecimal") << int(QuickSendForm::HexFile) << QByteArray("31 3x") << "next"
                                        << "'3x' is not hexadecimal.";
    QTest::newRow("HF does not decode") << int(QuickSendForm::HexFile) << QByteArray("31 \xC3") << "prepare"
                                        << "unexpected end of data";
    QTest::newRow("other form still decodes the file")
        << int(QuickSendForm::Other) << QByteArray("\xFF") << "prepare"
        << "byte 0xff in position 0";
}

void TestFileSource::failures()
{
    QFETCH(int, form);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, where);
    QFETCH(QString, words);
    const std::unique_ptr<SendSource> source =
        openFileSource(write(QStringLiteral("failing"), bytes), QuickSendForm(form));
    QString failedIn = QStringLiteral("prepare");
    try {
        const qint64 total = source->prepare(std::atomic<bool>{false});
        QCOMPARE(total, qint64(0)); // nothing of it goes out
        failedIn = QStringLiteral("next");
        source->next(1024);
        QFAIL("expected a failure");
    } catch (const Failure &e) {
        QCOMPARE(failedIn, where);
        QVERIFY2(e.message().contains(words), qPrintable(e.message()));
    }
}

void TestFileSource::hexTextOverTheLimitIsRefusedAtOnce()
{
    const QString path = write(QStringLiteral("huge.hex"), QByteArray());
    QVERIFY(QFile(path).resize(HEX_TEXT_FILE_LIMIT));
    QVERIFY(openFileSource(path, QuickSendForm::HexFile)); // at the limit: opened
    QVERIFY(QFile(path).resize(HEX_TEXT_FILE_LIMIT + 1));
    try {
        openFileSource(path, QuickSendForm::HexFile);
        QFAIL("expected a FileError");
    } catch (const FileError &e) {
        QCOMPARE(e.message(),
                 QStringLiteral("'%1' holds 16,777,217 bytes; a HEX text file may hold at most 16 MiB "
                                "(16,777,216 bytes).")
                     .arg(path));
    }
    QVERIFY(openFileSource(path, QuickSendForm::BinaryFile)); // as bytes, any size
}

QTEST_GUILESS_MAIN(TestFileSource)
#include "tst_filesource.moc"
