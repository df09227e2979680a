// tests/tst_zmodemframe.cpp — ZMODEM's frames as bytes: the checks, the headers lrzsz sends, the
// escaping, and the reader taking frames back in chunks of any size, garbled ones and aborts among them.
#include "transfer/transfercrc.h"
#include "transfer/zmodemframe.h"
#include "transfer/zmodemreader.h"
#include "transfer/zmodemsniffer.h"

#include <QtTest>

using namespace zmodem;
using Event = FrameReader::Event;

// Header needs its metatype declared so that it can be a column type in hexHeaders_data and be
// fetched again with QFETCH.
Q_DECLARE_METATYPE(Header)

class TestZmodemFrame : public QObject
{
    Q_OBJECT
private slots:
    void checks_data();
    void checks();
    void hexHeaders_data();
    void hexHeaders();
    void escaping_data();
    void escaping();
    void framesReadBackInAnyChunks_data();
    void framesReadBackInAnyChunks();
    void readerEvents_data();
    void readerEvents();
    void snifferFindsStarts_data();
    void snifferFindsStarts();
};

namespace
{

// What a reader makes of bytes fed in chunks of `chunk`: one letter per event (H header, D data, h bad
// header, d bad data, A abort), with the headers and the data kept.
struct Reading {
    // One letter per event, in order of arrival. BadHeader and BadData leave just their letter
    // here, so the lists below hold good frames alone.
    QString events;
    QList<Header> headers;
    QList<QByteArray> data;
    // Grows together with data: ends[i] is the character that closed data[i].
    QByteArray ends;
};

// One reader serves the whole input, so a frame cut by a chunk's end must be carried over inside
// the reader. The inner loop drains a chunk until None before the next one is offered, and relies
// on next() moving p past what it has taken.
Reading read(const QByteArray &bytes, int chunk)
{
    Reading reading;
    FrameReader reader;
    for (int at = 0; at < bytes.size(); at += chunk) {
        const char *p = bytes.constData() + at;
        // The last chunk may be short: 10 bytes in chunks of 4 go in as 4, 4 and 2.
        const char *end = p + qMin(chunk, int(bytes.size()) - at);
        for (Event e = reader.next(p, end); e != Event::None; e = reader.next(p, end)) {
            switch (e) {
            case Event::Header:
                reading.events += 'H';
                reading.headers << reader.header();
                break;
            case Event::Data:
                reading.events += 'D';
                reading.data << reader.data();
                reading.ends += reader.end();
                break;
            case Event::BadHeader:
                reading.events += 'h';
                break;
            case Event::BadData:
                reading.events += 'd';
                break;
            case Event::Aborted:
                reading.events += 'A';
                break;
            // Not reached, since the loop's condition ends on None. It is listed so that the
            // switch names this value too.
            case Event::None:
                break;
            }
        }
    }
    return reading;
}

// Byte i stands at index i, so a slice is easy to read off: mid(16, 40) is 0x10 to 0x37, which
// takes in XON, XOFF and ZDLE.
QByteArray everyByte()
{
    QByteArray bytes;
    for (int i = 0; i < 256; ++i)
        bytes += char(i);
    return bytes;
}

} // namespace

void TestZmodemFrame::checks_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<uint>("crc16");
    QTest::addColumn<uint>("crc32");
    QTest::newRow("nothing") << QByteArray() << 0u << 0u;
    // The customary check input for CRCs, with the values it gives for the two kinds used here.
    QTest::newRow("check string") << QByteArray("123456789") << 0x31C3u << 0xCBF43926u;
    // A CRC-16 that starts from 0 stays 0 over zero bytes, while the CRC-32 changes. The two
    // columns must therefore differ in this row.
    QTest::newRow("one zero") << QByteArray(1, '\0') << 0u << 0xD202EF8Du;
}

void TestZmodemFrame::checks()
{
    QFETCH(QByteArray, bytes);
    QFETCH(uint, crc16);
    QFETCH(uint, crc32);
    QCOMPARE(uint(crc16Update(0, bytes.constData(), bytes.size())), crc16);
    // The :: is needed because the fetched column crc32 is a local variable that hides the
    // function of that name.
    QCOMPARE(uint(::crc32(bytes.constData(), bytes.size())), crc32);
    // Continued in two parts it is the same.
    const int half = int(bytes.size()) / 2;
    // The first result is the starting value of the second call. "123456789" is split into 4 and 5
    // bytes; with one byte or none, half is 0 and the first call gets an empty part.
    QCOMPARE(uint(crc16Update(crc16Update(0, bytes.constData(), half), bytes.constData() + half,
                              bytes.size() - half)),
             crc16);
}

// The bytes lrzsz sends for these headers, seen on a pty.
void TestZmodemFrame::hexHeaders_data()
{
    QTest::addColumn<Header>("header");
    QTest::addColumn<QByteArray>("bytes");
    // After B come 14 hex digits: two of type, eight of data and four of CRC. The literal is split
    // after \x18 because a hex escape would otherwise swallow the B and the digits behind it.
    QTest::newRow("sz's ZRQINIT") << Header::at(ZRQINIT, 0)
                                  << QByteArray("**\x18"
                                                "B00000000000000\r\x8a\x11");
    // The three flags add up to 0x23 and travel in the last of the four data bytes: 01, then
    // 00000023, then the CRC be50.
    QTest::newRow("rz's ZRINIT") << Header::flags(ZRINIT, CANFDX | CANOVIO | CANFC32)
                                 << QByteArray("**\x18"
                                               "B0100000023be50\r\x8a\x11");
    // This header stops after the line end, where the two above add the XON byte 0x11.
    QTest::newRow("ZFIN, no XON") << Header::at(ZFIN, 0)
                                  << QByteArray("**\x18"
                                                "B0800000000022d\r\x8a");
}

void TestZmodemFrame::hexHeaders()
{
    QFETCH(Header, header);
    QFETCH(QByteArray, bytes);
    QCOMPARE(hexHeader(header), bytes);
}

void TestZmodemFrame::escaping_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("controls");
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("plain") << QByteArray("a*\x01\x7f\xff") << false << QByteArray("a*\x01\x7f\xff");
    // An escaped byte is ZDLE followed by the byte with bit 0x40 flipped: 0x18 becomes 0x58, the
    // letter X.
    QTest::newRow("ZDLE") << QByteArray("\x18") << false << QByteArray("\x18X");
    QTest::newRow("flow control") << QByteArray("\x10\x11\x13") << false << QByteArray("\x18P\x18Q\x18S");
    // The high bit survives the flip: 0x90 goes out as 0xd0, so the reader can tell it from 0x10,
    // which goes out as 0x50.
    QTest::newRow("with high bit") << QByteArray("\x90\x91\x93\x98") << false
                                   << QByteArray("\x18\xd0\x18\xd1\x18\xd3\x18\xd8");
    // What came before decides whether a CR is escaped. The first follows @ and becomes ZDLE M,
    // the second follows a CR and stays plain, and 0x8d is escaped because 0xc0 is @ with the high
    // bit set.
    QTest::newRow("CR after @") << QByteArray("@\r\r\xc0\x8d") << false << QByteArray("@\x18M\r\xc0\x18\xcd");
    // With the option on, 0x01, 0x1f and 0x81 are escaped as well, but 0x20 is the first byte past
    // the control range and stays as it is.
    QTest::newRow("controls on request")
        << QByteArray("\x01\x1f\x20\x81") << true << QByteArray("\x18\x41\x18\x5f\x20\x18\xc1");
}

// The line form of a subpacket's data: what precedes ZDLE and the end character.
void TestZmodemFrame::escaping()
{
    QFETCH(QByteArray, data);
    QFETCH(bool, controls);
    QFETCH(QByteArray, line);
    FrameWriter writer;
    writer.setEscapeControls(controls);
    QByteArray out;
    writer.appendSubpacket(out, data.constData(), data.size(), ZCRCE);
    // The comparison covers the data and the two bytes that end it. The CRC behind them is left to
    // the tests that read frames back.
    QCOMPARE(out.left(line.size()), line);
    QCOMPARE(out.mid(line.size(), 2), QByteArray("\x18h"));
}

void TestZmodemFrame::framesReadBackInAnyChunks_data()
{
    QTest::addColumn<bool>("crc32");
    QTest::addColumn<bool>("controls");
    QTest::newRow("CRC-16") << false << false;
    QTest::newRow("CRC-32") << true << false;
    QTest::newRow("CRC-32, controls escaped") << true << true;
}

// A session's frames, written and read back whole whatever the chunks they arrive in.
void TestZmodemFrame::framesReadBackInAnyChunks()
{
    QFETCH(bool, crc32);
    QFETCH(bool, controls);
    FrameWriter writer;
    writer.setCrc32(crc32);
    writer.setEscapeControls(controls);
    const QByteArray all = everyByte();
    // The text before and between the headers must yield no event at all.
    QByteArray line = "rz\r" + hexHeader(Header::at(ZRQINIT, 0)) + "noise";
    writer.appendHeader(line, Header::flags(ZFILE, ZCBIN));
    // The literal is split so that \0 and 5 do not merge into one octal escape. The length 6
    // counts the inner zero and leaves out the literal's own terminator.
    writer.appendSubpacket(line,
                           "name\0"
                           "5",
                           6, ZCRCW);
    // Four different bytes, so a header whose position bytes were swapped would not compare equal.
    writer.appendHeader(line, Header::at(ZDATA, 0x12345678));
    writer.appendSubpacket(line, all.constData(), all.size(), ZCRCG);
    // A subpacket without data still has its end character and CRC, and must come back as a Data
    // event with an empty array.
    writer.appendSubpacket(line, all.constData(), 0, ZCRCQ);
    writer.appendSubpacket(line, all.constData() + 16, 40, ZCRCE);
    line += hexHeader(Header::at(ZEOF, 296));

    for (int chunk = 1; chunk <= 9; ++chunk) {
        const Reading reading = read(line, chunk);
        QCOMPARE(reading.events, QStringLiteral("HHDHDDDH"));
        // The extra parentheses keep the commas in the braces from being taken as separators of
        // the macro's arguments.
        QCOMPARE(reading.headers, (QList<Header>{Header::at(ZRQINIT, 0), Header::flags(ZFILE, ZCBIN),
                                                 Header::at(ZDATA, 0x12345678), Header::at(ZEOF, 296)}));
        QCOMPARE(reading.data, (QList<QByteArray>{QByteArray("name\0"
                                                             "5",
                                                             6),
                                                  all, QByteArray(), all.mid(16, 40)}));
        // The end characters in the order written: ZCRCW is k, ZCRCG i, ZCRCQ j and ZCRCE h.
        QCOMPARE(reading.ends, QByteArray("kijh"));
    }
}

void TestZmodemFrame::readerEvents_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("events");
    const QByteArray zrinit = hexHeader(Header::flags(ZRINIT, CANFC32));
    QByteArray garbledHex = zrinit;
    // Index 8 is past the opening, the type and the first data byte. The new character is still a
    // hex digit, so the CRC alone can show the damage.
    garbledHex[8] = 'f';
    QTest::newRow("garbled hex header") << garbledHex + zrinit << "hH";
    // Ten characters end after six of the 14 digits. The star that breaks the header off belongs
    // to the next one, which must still be found.
    QTest::newRow("hex header broken off") << zrinit.left(10) + zrinit << "hH";
    QByteArray data;
    FrameWriter writer;
    writer.setCrc32(true);
    writer.appendHeader(data, Header::at(ZDATA, 0));
    // The header's length on the line, taken by measuring because escaping may lengthen it. The
    // first data byte stands at this offset.
    const int body = int(data.size());
    writer.appendSubpacket(data, "hello", 5, ZCRCG);
    writer.appendSubpacket(data, "world", 5, ZCRCE);
    QTest::newRow("good data") << data << "HDD";
    QByteArray garbledData = data;
    // Turns hello into hXllo. The intact "world" behind it must give no D, because its place in
    // the file is no longer certain.
    garbledData[body + 1] = 'X';
    QTest::newRow("garbled data: the rest is skipped to the next header") << garbledData + zrinit << "HdH";
    QByteArray garbledBinary = data;
    // Index 4 follows the star, ZDLE, the format letter and the type, so this changes the
    // position. The subpackets after a bad header yield nothing.
    garbledBinary[4] = char(garbledBinary[4] ^ 1);
    QTest::newRow("garbled binary header") << garbledBinary << "h";
    QTest::newRow("bad escape in data") << data.left(body) + "ab\x18\x01"
                                        << "Hd";
    // The writer escapes these four bytes, so bare ones cannot be data. Here they land between
    // "he" and "llo" and must not disturb the CRC.
    QTest::newRow("flow control in the line is dropped")
        << data.left(body + 2) + "\x11\x13\x91\x93" + data.mid(body + 2) << "HDD";
    // No end character comes, so the limit itself has to stop the subpacket, one byte past
    // MaxSubpacket.
    QTest::newRow("over-long subpacket")
        << data.left(body) + QByteArray(MaxSubpacket + 1, 'x') + zrinit << "HdH";
    QTest::newRow("five CANs abort") << QByteArray("abc\x18\x18\x18\x18\x18\x08\x08") << "A";
    // CAN is the same byte as ZDLE, so inside data a run starts out like an escape. Eight of them
    // still make a single abort.
    QTest::newRow("five CANs abort inside data") << data.left(body + 3) + QByteArray(8, '\x18') << "HA";
    QTest::newRow("four CANs do not") << QByteArray(4, '\x18') + zrinit << "H";
}

void TestZmodemFrame::readerEvents()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, events);
    QCOMPARE(read(line, int(line.size())).events, events);
    // Fed a byte at a time, the reader must report the same events as for the whole line at once.
    QCOMPARE(read(line, 1).events, events);
}

void TestZmodemFrame::snifferFindsStarts_data()
{
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("chunk");
    // Counts the bytes of the finding chunk up to and including the type digits. For "rz\r**",
    // ZDLE and "B00" that is 3 + 2 + 1 + 3 = 9.
    QTest::addColumn<int>("at");
    const int sends = int(ZmodemSniffer::Start::DeviceSends);
    const int receives = int(ZmodemSniffer::Start::DeviceReceives);
    const int none = int(ZmodemSniffer::Start::None);
    QTest::newRow("sz starts") << QList<QByteArray>{"rz\r**\x18"
                                                    "B00000000000000\r\x8a\x11"}
                               << sends << 0 << 9;
    QTest::newRow("rz starts") << QList<QByteArray>{"rz waiting to receive.**\x18"
                                                    "B0100000023be50"}
                               << receives << 0 << 28;
    // The sniffer has to remember a half-seen opening between calls. The digit 1 completes it in
    // chunk 5, and at is 1 there, not an offset into the whole stream.
    QTest::newRow("split at each byte")
        << QList<QByteArray>{"$ *", "*", "\x18", "B", "0", "1", "00"} << receives << 5 << 1;
    QTest::newRow("three pads") << QList<QByteArray>{"***\x18"
                                                     "B00"}
                                << sends << 0 << 7;
    // A failed opening must not use up the stars of the next: two broken ones take 7 bytes and the
    // good one 6, hence 13.
    QTest::newRow("broken openings, then a start") << QList<QByteArray>{"*x**\x18"
                                                                        "B0**\x18"
                                                                        "B01"}
                                                   << receives << 0 << 13;
    QTest::newRow("other headers are not starts") << QList<QByteArray>{"**\x18"
                                                                       "B0a00",
                                                                       "**\x18"
                                                                       "A\x01"}
                                                  << none << 0 << 0;
    // The first candidate has no ZDLE and the second has one star where two are required.
    QTest::newRow("text with stars") << QList<QByteArray>{"** B00 *\x18"
                                                          "B00"}
                                     << none << 0 << 0;
}

void TestZmodemFrame::snifferFindsStarts()
{
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(int, start);
    QFETCH(int, chunk);
    QFETCH(int, at);
    ZmodemSniffer sniffer;
    for (int i = 0; i < chunks.size(); ++i) {
        const ZmodemSniffer::Start found = sniffer.feed(chunks[i].constData(), chunks[i].size());
        if (found != ZmodemSniffer::Start::None) {
            QCOMPARE(int(found), start);
            QCOMPARE(i, chunk);
            QCOMPARE(int(sniffer.at()), at);
            // header() gives back the opening up to the type digits, and at() points just behind
            // them, so the two join without a gap or a repeat.
            QVERIFY(ZmodemSniffer::header(found).endsWith(
                found == ZmodemSniffer::Start::DeviceSends ? "B00" : "B01"));
            // A row is decided by its first find. One that expects None has already failed at the
            // comparison with start.
            return;
        }
    }
    // Reached when no chunk held a start, so a row that expected one fails here.
    QCOMPARE(start, int(ZmodemSniffer::Start::None));
}

// Runs the slots without a GUI application, so the test needs no display.
QTEST_GUILESS_MAIN(TestZmodemFrame)
#include "tst_zmodemframe.moc"
