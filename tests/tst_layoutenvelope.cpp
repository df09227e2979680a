// tests/tst_layoutenvelope.cpp — UILayout.dat reads back what was written, and nothing else.
#include "persist/layoutenvelope.h"

#include <QtTest>

namespace
{

// Four bytes, most significant first, whatever the machine's own order: 1 becomes 00 00 00 01.
QByteArray uint32(quint32 value)
{
    QByteArray out(4, '\0');
    qToBigEndian(value, reinterpret_cast<uchar *>(out.data()));
    return out;
}

// Gives the message of the Failure that unpackLayout throws, or an empty string when the file is
// accepted. Another kind of exception passes through and fails the test.
QString unpackFailure(const QByteArray &file)
{
    try {
        unpackLayout(file);
    } catch (const Failure &failure) {
        return failure.message();
    }
    return QString();
}

} // namespace

class TestLayoutEnvelope : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void knownBytes();
    void everyShortenedFileRefused();
    void refused_data();
    void refused();
};

void TestLayoutEnvelope::roundTrip_data()
{
    QTest::addColumn<QByteArray>("geometry");
    QTest::addColumn<QByteArray>("state");
    QTest::newRow("both empty") << QByteArray() << QByteArray();
    QTest::newRow("empty geometry") << QByteArray() << QByteArray("state");
    QTest::newRow("empty state") << QByteArray("geometry") << QByteArray();
    // The lengths are given because both arrays hold zero bytes: without them the first would end
    // after four bytes and the second would be empty.
    QTest::newRow("binary with zeros")
        << QByteArray("\x01\xd9\xd0\xcb\0\x03", 6) << QByteArray("\0\0\0\xff\0\0\0\0\xfd", 9);
    // Both parts are longer than 65535 bytes, so a 16-bit length could not carry them.
    QTest::newRow("large") << QByteArray(100000, 'g') << QByteArray(70000, 's');
}

void TestLayoutEnvelope::roundTrip()
{
    QFETCH(QByteArray, geometry);
    QFETCH(QByteArray, state);
    const auto pair = unpackLayout(packLayout(geometry, state));
    QCOMPARE(pair.first, geometry);
    QCOMPARE(pair.second, state);
}

// The built-in default layout is stored in this form, so the form must not drift.
void TestLayoutEnvelope::knownBytes()
{
    // Magic, version, then each part behind its own length, 25 bytes in all. The expected bytes
    // are built here without packLayout, since a round trip alone would still pass if both
    // directions changed together.
    const QByteArray expected = "KVLAYOUT" + uint32(1) + uint32(2) + "ab" + uint32(3) + "xyz";
    QCOMPARE(packLayout("ab", "xyz"), expected);
}

void TestLayoutEnvelope::everyShortenedFileRefused()
{
    const QByteArray file = packLayout("geo", "st");
    // Stops one short of the full size, because the whole file is valid.
    for (int length = 0; length < file.size(); ++length) {
        const QString message = unpackFailure(file.left(length));
        QVERIFY2(!message.isEmpty(), qPrintable(QString("length %1 accepted").arg(length)));
        // The empty file has a message of its own. A cut inside the magic, such as "KVL", must
        // already count as truncated and not as foreign.
        if (length > 0)
            QCOMPARE(message, QString("truncated layout file"));
    }
}

void TestLayoutEnvelope::refused_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("message");
    const QByteArray body = uint32(1) + uint32(1) + "g" + uint32(1) + "s";
    QTest::newRow("empty") << QByteArray() << "empty layout file";
    QTest::newRow("wrong magic") << "KVLAYOUX" + body << "not a Kolvane layout file";
    QTest::newRow("toolkit bytes without envelope")
        << QByteArray("\x01\xd9\xd0\xcb\0\x03\0\0", 8) << "not a Kolvane layout file";
    // Shorter than the magic but not a beginning of it, so it is foreign rather than truncated.
    QTest::newRow("short foreign file") << QByteArray("KX") << "not a Kolvane layout file";
    QTest::newRow("wrong version") << "KVLAYOUT" + uint32(7) + uint32(0) + uint32(0)
                                   << "unsupported layout version 7";
    QTest::newRow("trailing bytes") << "KVLAYOUT" + body + "!"
                                    << "unexpected data at the end of the layout file";
    // The length is the largest 32-bit value with one byte behind it. Read as a signed number it
    // would be -1 and could slip past a check against the bytes left.
    QTest::newRow("huge claimed geometry") << "KVLAYOUT" + uint32(1) + uint32(0xFFFFFFFF) + "g"
                                           << "truncated layout file";
    // The largest signed 32-bit value: adding an offset to it in an int would overflow.
    QTest::newRow("huge claimed state")
        << "KVLAYOUT" + uint32(1) + uint32(1) + "g" + uint32(0x7FFFFFFF) << "truncated layout file";
}

void TestLayoutEnvelope::refused()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, message);
    QCOMPARE(unpackFailure(file), message);
}

QTEST_GUILESS_MAIN(TestLayoutEnvelope)
#include "tst_layoutenvelope.moc"
