// tests/tst_plotgrammar.cpp — received bytes to the plot's channels, in one table: separators, labels,
// names lines, CSV with its header, hex, lines with nothing to plot, lines split over bursts, channels
// that appear late; and the numbers a field may hold.
#include "plot/plotdata.h"

#include <QtTest>

#include <cmath>

// Feeds text to PlotData burst by burst, then compares the channels it built, rendered as one
// string by describe(), and its count of skipped lines with a table. A second table checks
// plotNumber() on single fields. QtTest runs channels() and numbers() once for each row of the
// function with the same name and the _data suffix. Each row starts from a fresh PlotData, so
// names and values do not carry over from one row to the next.
class TestPlotGrammar : public QObject
{
    Q_OBJECT
private slots:
    void channels_data();
    void channels();
    void numbers_data();
    void numbers();
};

namespace
{

// Each channel as "name=v,v,..." over every line of values, "_" where a line had none.
QString describe(const PlotData &data)
{
    // Channels are listed in PlotData's own order, so the expected strings pin that order too:
    // "a:1 b:2" followed by "b:4 a:3" must still give a before b.
    QStringList channels;
    for (int c = 0; c < int(data.channels().size()); ++c) {
        QStringList values;
        for (int64_t line = 0; line < data.lines(); ++line) {
            const float v = data.value(c, line);
            // A gap is read back as NaN, which is not equal to itself, so it becomes a plain mark
            // that can be compared as text. QString::number() gives six significant digits, which
            // hides float rounding and makes 0x7fffffff read 2.14748e+09.
            values << (std::isnan(v) ? QStringLiteral("_") : QString::number(double(v)));
        }
        channels << QString::fromStdString(data.channels()[size_t(c)].name) + QLatin1Char('=') +
                        values.join(QLatin1Char(','));
    }
    return channels.join(QStringLiteral("; "));
}

} // namespace

void TestPlotGrammar::channels_data()
{
    QTest::addColumn<QStringList>("bursts");
    QTest::addColumn<QString>("channels");
    QTest::addColumn<int>("skipped");

    using L = QStringList;
    QTest::newRow("spaces") << L{"1 2 3\n4 5 6\n"} << "Value 1=1,4; Value 2=2,5; Value 3=3,6" << 0;
    QTest::newRow("tabs and runs of blanks") << L{"1\t2\n 3  \t 4 \n"} << "Value 1=1,3; Value 2=2,4" << 0;
    QTest::newRow("commas") << L{"1,2\n3, 4,\n"} << "Value 1=1,3; Value 2=2,4" << 0;
    // The blank field uses up place 2 without making a channel for it, so the 3 lands in Value 3.
    QTest::newRow("a blank CSV field keeps its place") << L{"1,,3\n"} << "Value 1=1; Value 3=3" << 0;
    QTest::newRow("CR LF") << L{"1 2\r\n3 4\r\n"} << "Value 1=1,3; Value 2=2,4" << 0;
    QTest::newRow("labels") << L{"temp:21.5 hum:40\ntemp:22 hum:41\n"} << "temp=21.5,22; hum=40,41" << 0;
    QTest::newRow("labels with commas") << L{"a:1,b:2\na:3, b:4\n"} << "a=1,3; b=2,4" << 0;
    QTest::newRow("labels in any order") << L{"a:1 b:2\nb:4 a:3\n"} << "a=1,3; b=2,4" << 0;
    // A labelled value uses up no place: 7 is the second field but the first unlabelled one.
    QTest::newRow("labels and places together") << L{"a:1 7\n"} << "a=1; Value 1=7" << 0;
    QTest::newRow("quoted labels") << L{"\"temp\":21 \"\":3\n"} << "temp=21" << 0;
    QTest::newRow("a quoted header") << L{"\"temp\",\"hum\"\n1,2\n"} << "temp=1; hum=2" << 0;
    QTest::newRow("a names line names the places")
        << L{"temp hum\n21 40\n22 41\n"} << "temp=21,22; hum=40,41" << 0;
    QTest::newRow("a names line renames channels") << L{"1 2\nx y\n3 4\n"} << "x=1,3; y=2,4" << 0;
    QTest::newRow("CSV with a header")
        << L{"time,temp,hum\n0,21.5,40\n1,21.6,41\n"} << "time=0,1; temp=21.5,21.6; hum=40,41" << 0;
    // The second column has no name in the header, so it falls back to its place name and comes
    // after both named channels.
    QTest::newRow("a header names what it names") << L{"a,,c\n1,2,3\n"} << "a=1; c=3; Value 2=2" << 0;
    QTest::newRow("hex integers") << L{"0x10 0XfF -0x2\nv:0x7fffffff\n"}
                                  << "Value 1=16,_; Value 2=255,_; Value 3=-2,_; v=_,2.14748e+09" << 0;
    QTest::newRow("garbage is skipped and counted")
        << L{"1\nHello, world!\nError: no sensor\n2\n"} << "Value 1=1,2" << 2;
    // The words t and h take places 1 and 3, so 21 is Value 2 and 40 is Value 4.
    QTest::newRow("words in a line of numbers hold a place")
        << L{"t 21 h 40\n"} << "Value 2=21; Value 4=40" << 0;
    QTest::newRow("numbers with units are not numbers") << L{"3V 12mA\n"} << "" << 1;
    QTest::newRow("a label without a value") << L{"temp: 5\n"} << "Value 2=5" << 0;
    QTest::newRow("blank lines are neither lines nor skips") << L{"1\n\n \r\n2\n"} << "Value 1=1,2" << 0;
    QTest::newRow("nan is no value") << L{"1 nan\nNaN 2\n"} << "Value 1=1,_; Value 2=_,2" << 0;
    // The cuts fall inside both labels, inside the number 21.5 and between CR and LF; none may end
    // a field or a line.
    QTest::newRow("a line split over bursts")
        << L{"tem", "p:2", "1.5 hu", "m:40\r", "\n"} << "temp=21.5; hum=40" << 0;
    QTest::newRow("many lines in one burst, the last in the next")
        << L{"1\n2\n3", "4\n"} << "Value 1=1,2,34" << 0;
    QTest::newRow("a line not ended waits") << L{"1\n2"} << "Value 1=1" << 0;
    // A channel first seen at the second line reads as a gap for the line before it, so every
    // channel covers the same lines.
    QTest::newRow("channels appearing late") << L{"a:1\na:2 b:5\nb:6\n"} << "a=1,2,_; b=_,5,6" << 0;
    // 1e39 is above the largest float, about 3.4e38. The channel is still made, with a gap in it.
    QTest::newRow("past a float's range is no value")
        << L{"1e39 -1e39 5\n"} << "Value 1=_; Value 2=_; Value 3=5" << 0;
    QTest::newRow("places appearing late") << L{"1\n2 3\n"} << "Value 1=1,2; Value 2=_,3" << 0;
    // 6000 characters arrive before the first line end. They count as one skipped line, not one
    // per burst, and the 5 behind them is read normally.
    QTest::newRow("a line too long is skipped")
        << L{QString(3000, QLatin1Char('1')), QString(3000, QLatin1Char('2')) + "\n5\n"} << "Value 1=5" << 1;
}

void TestPlotGrammar::channels()
{
    QFETCH(QStringList, bursts);
    QFETCH(QString, channels);
    QFETCH(int, skipped);
    PlotData data;
    qint64 usec = 0;
    for (const QString &burst : bursts) {
        const QByteArray bytes = burst.toUtf8();
        // The view points into bytes, which must therefore outlive the call. The first burst is
        // stamped 1000, the next 2000, so time moves forward.
        data.receive(std::string_view(bytes.constData(), size_t(bytes.size())), usec += 1000);
    }
    QCOMPARE(describe(data), channels);
    QCOMPARE(int(data.skipped()), skipped);
}

void TestPlotGrammar::numbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value"); // NaN: no number
    QTest::addColumn<bool>("number");
    const double none = std::nan("");
    QTest::newRow("integer") << "42" << 42.0 << true;
    QTest::newRow("signed") << "-7" << -7.0 << true;
    QTest::newRow("plus") << "+7" << 7.0 << true;
    QTest::newRow("fraction") << "-1.25" << -1.25 << true;
    QTest::newRow("leading point") << ".5" << 0.5 << true;
    QTest::newRow("trailing point") << "5." << 5.0 << true;
    QTest::newRow("exponent") << "1.5e3" << 1500.0 << true;
    QTest::newRow("negative exponent") << "25E-1" << 2.5 << true;
    QTest::newRow("hex") << "0x1F" << 31.0 << true;
    QTest::newRow("negative hex") << "-0x10" << -16.0 << true;
    // Here NaN is the value read, so the last column is true. In the rows with false the value
    // column is only a filler that numbers() does not compare.
    QTest::newRow("nan") << "nan" << none << true;
    QTest::newRow("bare point") << "." << none << false;
    QTest::newRow("bare sign") << "-" << none << false;
    QTest::newRow("bare prefix") << "0x" << none << false;
    QTest::newRow("not hex") << "0xg1" << none << false;
    QTest::newRow("exponent without digits") << "1e" << none << false;
    QTest::newRow("inf is no number") << "inf" << none << false;
    QTest::newRow("comma decimal") << "1,5" << none << false;
    QTest::newRow("unit") << "5V" << none << false;
    // A double overflow still counts as a number and reads as infinity.
    QTest::newRow("too big") << "1e999" << qInf() << true;
}

void TestPlotGrammar::numbers()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    QFETCH(bool, number);
    const QByteArray bytes = text.toLatin1();
    const std::optional<double> read = plotNumber(std::string_view(bytes.constData(), size_t(bytes.size())));
    QCOMPARE(read.has_value(), number);
    // NaN needs its own test because it is unequal to itself. With no number read, both branches
    // are passed over and the has_value() check above decides alone.
    if (read && std::isnan(value))
        QVERIFY(std::isnan(*read));
    else if (read)
        QCOMPARE(*read, value);
}

// No application object is made, so a test added here cannot use widgets.
QTEST_APPLESS_MAIN(TestPlotGrammar)
#include "tst_plotgrammar.moc"
