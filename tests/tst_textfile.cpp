// tests/tst_textfile.cpp — files as bytes and as strictly decoded text, whole and piece by piece.
#include "transmit/textfile.h"

#include <QtTest>

#include <QTemporaryDir>
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
#include <QTextCodec>
#endif

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

// A file as one piece: the reader's refusals and failures.
static QByteArray readAll(const QString &path)
{
    // The reader is built and asked for the whole file in one expression chain, so a FileError
    // from opening or from reading reaches the caller alike. An empty file leads to a read of 0
    // bytes.
    FileReader file(path);
    return file.read(qsizetype(file.size()));
}

// QtTest runs the private slots in the order declared, initTestCase first, and takes a slot ending
// in _data as the source of rows for the slot named before the suffix. A renamed test must keep
// that pair in step.
class TestTextFile : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void readsBytesUnchanged();
    void openFailures_data();
    void openFailures();
    void unreadableFile();
    void decode_data();
    void decode();
    void decodeFailureNamesCodecAndPlace_data();
    void decodeFailureNamesCodecAndPlace();
    void textInPiecesReadsAsWhole_data();
    void textInPiecesReadsAsWhole();
    void textFailureNamesThePlaceInTheFile_data();
    void textFailureNamesThePlaceInTheFile();
    void fileShorterThanOpenedFails();

private:
    // Replaces a file of the same name left by an earlier row and returns its full path, ready for
    // a reader.
    QString write(const QString &name, const QByteArray &bytes);
    // Holds all fixtures; the folder and its contents go when the test object is destroyed.
    QTemporaryDir _dir;
};

void TestTextFile::initTestCase()
{
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    // The test machine's locale may be C; the program runs in a UTF-8 locale on Linux (Qt 6 assumes one).
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
#endif
    // A failure here stops the whole run, since every fixture is written below this folder.
    QVERIFY(_dir.isValid());
    // Needed by the "below a file" row, whose path treats this regular file as a folder.
    write("plain.txt", "x");
#ifndef Q_OS_WIN
    // Nothing ever opens the pipe for writing, so an ordinary blocking open for reading would hang
    // the test instead of failing.
    QCOMPARE(mkfifo(QFile::encodeName(_dir.filePath("pipe")).constData(), 0600), 0);
#endif
}

QString TestTextFile::write(const QString &name, const QByteArray &bytes)
{
    const QString path = _dir.filePath(name);
    QFile file(path);
    // Opened without the Text flag, so Windows does not turn LF into CR LF in the fixture. A short
    // write counts as a failure too. qFatal ends the program, because a helper that returns a
    // value cannot use QVERIFY.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write the fixture %s", qPrintable(path));
    // The local QFile is flushed and closed on return, so the caller finds all the bytes on disk.
    return path;
}

void TestTextFile::readsBytesUnchanged()
{
    // All 256 byte values, then a CR LF pair and a lone CR at the very end: 259 bytes that a text
    // mode or a stop at NUL or 0x1A would change.
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    all += "\r\n\r";
    QCOMPARE(readAll(write("all.bin", all)), all);
    QCOMPARE(readAll(write("empty.bin", QByteArray())), QByteArray());
}

void TestTextFile::openFailures_data()
{
    QTest::addColumn<QString>("name");
    // A part of the expected message, not all of it; openFailures also looks for the path.
    QTest::addColumn<QString>("words");
#ifdef Q_OS_WIN
    // The system's own words for the error, which differ between Windows and Wine.
    const QString missing = qt_error_string(ERROR_FILE_NOT_FOUND);
    const QString belowFile = qt_error_string(ERROR_PATH_NOT_FOUND);
#else
    const QString missing = QStringLiteral("No such file or directory");
    const QString belowFile = QStringLiteral("Not a directory");
#endif
    QTest::newRow("missing") << "no-such-file.txt" << missing;
    // The dot resolves to the temporary folder itself, which exists but is no file.
    QTest::newRow("folder") << "."
                            << "Is a directory";
    QTest::newRow("below a file") << "plain.txt/x" << belowFile;
#ifndef Q_OS_WIN
    QTest::newRow("pipe, which would block") << "pipe"
                                             << "Not a regular file";
#endif
}

void TestTextFile::openFailures()
{
    QFETCH(QString, name);
    QFETCH(QString, words);
    const QString path = _dir.filePath(name);
    // A read that succeeds falls through to QFAIL, which leaves the test, so silence is never
    // taken for a pass.
    try {
        readAll(path);
        QFAIL("expected a FileError");
    } catch (const FileError &e) {
        QVERIFY2(e.message().contains(words), qPrintable(e.message()));
        QVERIFY2(e.message().contains(path), qPrintable(e.message()));
    }
}

void TestTextFile::unreadableFile()
{
#ifdef Q_OS_WIN
    QSKIP("Windows has no permission that keeps a file's owner from reading it");
#else
    // The effective user decides access, and root passes over the permission bits, so the refusal
    // could not be provoked.
    if (geteuid() == 0)
        QSKIP("root reads every file");
    const QString path = write("secret.txt", "x");
    // Only the owner's write bit stays. The file can still be deleted at the end, as that depends
    // on the folder's permissions.
    QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
    QVERIFY_EXCEPTION_THROWN(readAll(path), FileError);
#endif
}

void TestTextFile::decode_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QByteArray() << QString();
    // Decoding whole bytes leaves CR LF alone; only TextReader, tested below, turns line ends into
    // LF.
    QTest::newRow("ascii") << QByteArray("a\r\nb") << "a\r\nb";
    QTest::newRow("two-byte") << QByteArray("h\xC3\xA9llo") << QString::fromUtf8("h\u00e9llo");
    QTest::newRow("four-byte") << QByteArray("\xF0\x9F\x98\x80") << QString::fromUtf8("\U0001F600");
    // The literal is split because a hex escape takes in every hex digit after it: "\xBF31" would
    // be read as one escape.
    QTest::newRow("BOM kept") << QByteArray("\xEF\xBB\xBF"
                                            "31")
                              << QString(QChar(0xFEFF)) + "31";
    // The length of 3 is given on both sides, or each string would end at the NUL.
    QTest::newRow("NUL passes") << QByteArray("a\0b", 3) << QString::fromLatin1("a\0b", 3);
}

void TestTextFile::decode()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(decodeLocaleStrict(bytes), text);
}

void TestTextFile::decodeFailureNamesCodecAndPlace_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("place");
    QTest::newRow("invalid start byte") << QByteArray("ab\xFF"
                                                      "cd")
                                        << "byte 0xff in position 2";
    // 0xC3 needs a continuation byte from 0x80 to 0xBF and 0x28 is none. The place named is that
    // of the byte starting the sequence, not of the one that breaks it.
    QTest::newRow("bad continuation") << QByteArray("\xC3\x28") << "byte 0xc3 in position 0";
    // In UTF-8 0xE9 starts a three-byte sequence, so the space after it is what makes it invalid.
    QTest::newRow("latin-1 file") << QByteArray("caf\xE9 ok") << "byte 0xe9 in position 3";
    QTest::newRow("truncated at end") << QByteArray("abc\xE2\x82") << "position 3: unexpected end of data";
    // These bytes would give U+D800, a surrogate, which UTF-8 does not allow although the bit
    // pattern is well formed.
    QTest::newRow("encoded surrogate") << QByteArray("\xED\xA0\x80") << "position 0";
    // Past the first block of the search, so the offset is counted across blocks.
    QTest::newRow("far into the text") << QByteArray(100000, 'a') + "\xFF"
                                       << "byte 0xff in position 100000";
}

void TestTextFile::decodeFailureNamesCodecAndPlace()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, place);
    try {
        decodeLocaleStrict(bytes);
        QFAIL("expected a FileError");
    } catch (const FileError &e) {
        QVERIFY2(e.message().startsWith(QStringLiteral("'UTF-8' codec can't decode")),
                 qPrintable(e.message()));
        QVERIFY2(e.message().contains(place), qPrintable(e.message()));
    }
}

// Every piece size from one byte up: characters and CR LF pairs split at every place come out whole.
void TestTextFile::textInPiecesReadsAsWhole_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n") << "a\nb\n";
    QTest::newRow("lone CR") << QByteArray("a\rb\r") << "a\nb\n";
    // Only CR followed by LF is one line end; in the reverse order each counts by itself.
    QTest::newRow("LF CR is two ends") << QByteArray("a\n\rb") << "a\n\nb";
    // The first CR stands alone and the second pairs with the LF, so three bytes become two line
    // ends.
    QTest::newRow("CR CR LF") << QByteArray("\r\r\n") << "\n\n";
    QTest::newRow("multi-byte") << QByteArray("h\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80!")
                                << QString::fromUtf8("h\u00e9\u20ac\U0001F600!");
    QTest::newRow("BOM kept") << QByteArray("\xEF\xBB\xBF"
                                            "31")
                              << QString(QChar(0xFEFF)) + "31";
    QTest::newRow("empty") << QByteArray() << QString();
}

void TestTextFile::textInPiecesReadsAsWhole()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    const QString path = write("pieces.txt", bytes);
    // Goes one past the file's size: the 6 bytes of "a\r\nb\r\n" are read in pieces of 1 to 7. The
    // extra step also gives the empty file one round.
    for (int piece = 1; piece <= bytes.size() + 1; ++piece) {
        FileReader file(path);
        TextReader reader(file);
        QString got;
        // The loop asks atEnd() and does not stop at an empty piece, so a read that ends inside a
        // character or a CR LF pair cannot cut the text short.
        while (!reader.atEnd())
            got += reader.read(piece);
        QVERIFY2(got == text, qPrintable(QStringLiteral("pieces of %1").arg(piece)));
        // Rewinding after the end must also drop whatever the reader kept between pieces, or the
        // second reading would differ from the first.
        reader.rewind();
        QCOMPARE(reader.read(bytes.size()), text); // and again from the start
    }
}

void TestTextFile::textFailureNamesThePlaceInTheFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("piece");
    QTest::addColumn<QString>("place");
    // 24 pieces of 4096 cover 98304 bytes, so the bad byte is 1696 into the 25th, yet the message
    // must count from the start of the file.
    QTest::newRow("in a later piece")
        << QByteArray(100000, 'a') + "\xFF" << 4096 << "byte 0xff in position 100000";
    // The pieces are "ab\xC3" and "\x28": the fault shows in the second, but the sequence began in
    // the first, at 2.
    QTest::newRow("bad continuation in the next piece")
        << QByteArray("ab\xC3\x28") << 3 << "byte 0xc3 in position 2: invalid data";
    // The sequence starts in the second piece and is still incomplete after the third. Only the
    // end of the file proves it cut off.
    QTest::newRow("cut off by the end of the file")
        << QByteArray("abc\xE2\x82") << 2 << "position 3: unexpected end of data";
}

void TestTextFile::textFailureNamesThePlaceInTheFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, piece);
    QFETCH(QString, place);
    FileReader file(write("bad.txt", bytes));
    TextReader reader(file);
    try {
        while (!reader.atEnd())
            reader.read(piece);
        QFAIL("expected a FileError");
    } catch (const FileError &e) {
        QVERIFY2(e.message().startsWith(QStringLiteral("'UTF-8' codec can't decode")),
                 qPrintable(e.message()));
        QVERIFY2(e.message().contains(place), qPrintable(e.message()));
    }
}

// A file cut short while it is read (by another program, or a device going away) is a failure, never
// a quiet end.
void TestTextFile::fileShorterThanOpenedFails()
{
    const QString path = write("shrinks.bin", QByteArray(10000, 'x'));
    FileReader file(path);
    QCOMPARE(file.read(4000), QByteArray(4000, 'x'));
    // After 4000 bytes read, 1000 remain of the 6000 the reader could expect, so the next read of
    // 4000 meets the early end.
    QVERIFY(QFile::resize(path, 5000));
    try {
        file.read(4000);
        QFAIL("expected a FileError");
    } catch (const FileError &e) {
        QVERIFY2(e.message().contains(QStringLiteral("shorter")), qPrintable(e.message()));
        QVERIFY2(e.message().contains(path), qPrintable(e.message()));
    }
}

// The moc file is included below because the class with Q_OBJECT is defined in this source file
// and not in a header.
QTEST_GUILESS_MAIN(TestTextFile)
#include "tst_textfile.moc"
