// The line framer without a window: bursts in, the device's lines out, each with its first byte's
// burst time, held while unfinished and marked when it goes on after a part was shown.
#include "log/pane/lineframer.h"

#include <QtTest>

namespace
{

// A step that is no burst: the held line has been quiet and is shown.
const QByteArray QUIET = "<quiet>";
// In a burst, where a later read begins.
const char READ = '|';

// Step `index` as a burst: its first read at index * 10, each later read one after the read before.
RxChunk burst(const QByteArray &step, int index)
{
    const QByteArrayList reads = step.split(READ);
    RxChunk chunk(index * 10, reads.first());
    for (int i = 1; i < reads.size(); ++i) {
        chunk.laterReads.append(RxRead{int(chunk.data.size()), chunk.tsUsec + i});
        chunk.data += reads[i];
    }
    return chunk;
}

// "<burst of its first byte>:" then "~" when the line goes on from a part shown before, then its bytes.
QByteArray described(const FramedLine &line)
{
    return QByteArray::number(line.tsUsec) + ':' + (line.continued ? "~" : "") + line.bytes;
}

} // namespace

class TestLineFramer : public QObject
{
    Q_OBJECT

private slots:
    void lines_data();
    void lines();
};

void TestLineFramer::lines_data()
{
    QTest::addColumn<bool>("hex");
    QTest::addColumn<QByteArrayList>("steps"); // bursts (see burst) and QUIET
    QTest::addColumn<QByteArrayList>("shown");
    QTest::newRow("a line in two bursts takes the first one's time")
        << false << QByteArrayList{"$GPGGA,1", "23*4F\r\n$GPRMC", ",x\r\n"}
        << QByteArrayList{"0:$GPGGA,123*4F", "10:$GPRMC,x"};
    QTest::newRow("a line inside a long burst takes the time of the read of its first byte")
        << false << QByteArrayList{"$GPGGA,1\r\n|$GPRMC,2\r\n$G|PGSV\r\n|"}
        << QByteArrayList{"0:$GPGGA,1", "1:$GPRMC,2", "1:$GPGSV"};
    QTest::newRow("LF, CR LF and a lone CR in one burst")
        << false << QByteArrayList{"a\r\nb\nc\rd\r\n"} << QByteArrayList{"0:a", "0:b", "0:c", "0:d"};
    QTest::newRow("CR LF split between two bursts is one end")
        << false << QByteArrayList{"a\r", "\nb\r\n"} << QByteArrayList{"0:a", "10:b"};
    QTest::newRow("a lone CR at a burst's end ends its line at once")
        << false << QByteArrayList{"a\r", "b\r"} << QByteArrayList{"0:a", "10:b"};
    QTest::newRow("the device's blank lines stay") << false << QByteArrayList{"a\n\nb\r\r\nc\r\r"}
                                                   << QByteArrayList{"0:a", "0:", "0:b", "0:", "0:c", "0:"};
    QTest::newRow("a quiet part is shown, and what goes on from it is marked")
        << false << QByteArrayList{">>> ", QUIET, "1+1\r\n2\r\n"}
        << QByteArrayList{"0:>>> ", "20:~1+1", "20:2"};
    QTest::newRow("the end of a quiet part makes no line of its own")
        << false << QByteArrayList{"abc", QUIET, "\r", "\nd\n"} << QByteArrayList{"0:abc", "30:d"};
    QTest::newRow("quiet after a line's end has nothing to show")
        << false << QByteArrayList{"abc\r", QUIET, "\nd", QUIET} << QByteArrayList{"0:abc", "20:d"};
    QTest::newRow("never cut at the receiver's chunk size")
        << false << QByteArrayList{QByteArray(4096, 'a'), QByteArray(4096, 'b'), "\n"}
        << QByteArrayList{"0:" + QByteArray(4096, 'a') + QByteArray(4096, 'b')};
    QTest::newRow("a runaway line in parts of the cap")
        << false
        << QByteArrayList{QByteArray(FRAMED_LINE_MAX - 1, 'x'),
                          QByteArray(FRAMED_LINE_MAX + 11, 'y') + "\nz\n"}
        << QByteArrayList{"0:" + QByteArray(FRAMED_LINE_MAX - 1, 'x') + 'y',
                          "10:~" + QByteArray(FRAMED_LINE_MAX, 'y'), "10:~" + QByteArray(10, 'y'), "10:z"};
    QTest::newRow("a line as long as the cap, then its end")
        << false << QByteArrayList{QByteArray(FRAMED_LINE_MAX, 'x'), "\r\n"}
        << QByteArrayList{"0:" + QByteArray(FRAMED_LINE_MAX, 'x')};
    QTest::newRow("hex: after each 0A, which stays, and not at CR")
        << true << QByteArrayList{"A\nB\rC\n\n"} << QByteArrayList{"0:A\n", "0:B\rC\n", "0:\n"};
    QTest::newRow("hex: across bursts, and a quiet part")
        << true << QByteArrayList{"A", "B\nC", QUIET, "D\n"} << QByteArrayList{"0:AB\n", "10:C", "30:~D\n"};
}

void TestLineFramer::lines()
{
    QFETCH(bool, hex);
    QFETCH(QByteArrayList, steps);
    QFETCH(QByteArrayList, shown);
    LineFramer framer;
    framer.setHexSplit(hex);
    QVector<FramedLine> out;
    for (int i = 0; i < steps.size(); ++i) {
        if (steps[i] != QUIET)
            framer.feed(burst(steps[i], i), out);
        else if (framer.holding())
            out.append(framer.takeHeld());
    }
    QByteArrayList got;
    for (const FramedLine &line : out)
        got.append(described(line));
    QCOMPARE(got, shown);
}

QTEST_APPLESS_MAIN(TestLineFramer)
#include "tst_lineframer.moc"
