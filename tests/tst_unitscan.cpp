// tests/tst_unitscan.cpp — the eight-at-a-time looks over UTF-16 text agree with a look at each unit:
// every unit value in every lane, and a unit sought at every place of texts of every short length.
#include "log/engine/unitscan.h"

#include <QtTest>

class TestUnitScan : public QObject
{
    Q_OBJECT
private slots:
    void printableAsciiInEveryLane();
    void findAtEveryPlace();
};

void TestUnitScan::printableAsciiInEveryLane()
{
    QChar units[unitscan::WIDTH];
    for (int lane = 0; lane < unitscan::WIDTH; ++lane) {
        for (int value = 0; value <= 0xFFFF; ++value) {
            std::fill(std::begin(units), std::end(units), QLatin1Char('a'));
            units[lane] = QChar(ushort(value));
            const bool printable = value >= 0x20 && value <= 0x7E;
            if (unitscan::allPrintableAscii(units) != printable)
                QFAIL(qPrintable(
                    QStringLiteral("U+%1 in lane %2").arg(value, 4, 16, QLatin1Char('0')).arg(lane)));
        }
    }
}

void TestUnitScan::findAtEveryPlace()
{
    const ushort sought = QChar::LineSeparator;
    // Units that share a byte with the one sought, or differ from it by one.
    const ushort nearMisses[] = {0x2027, 0x2029, 0x2128, 0x0028, 0x2000, 0x0020, 0xA028};
    for (int length = 0; length <= 3 * unitscan::WIDTH; ++length) {
        for (int at = 0; at <= length; ++at) {
            QString text;
            for (int i = 0; i < length; ++i)
                text += QChar(nearMisses[size_t(i) % std::size(nearMisses)]);
            if (at < length)
                text[at] = QChar(sought);
            if (at + 1 < length)
                text[at + 1] = QChar(sought); // only the first counts
            const QChar *begin = text.constData();
            QCOMPARE(int(unitscan::find(begin, begin + length, sought) - begin), at);
        }
    }
}

QTEST_APPLESS_MAIN(TestUnitScan)
#include "tst_unitscan.moc"
