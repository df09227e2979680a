// Line breaks in printable ASCII found without Qt's tables: wherever two characters other than spaces
// and separators meet, a break falls exactly where QTextBoundaryFinder puts one, for every short text
// and for long texts full of numbers, where a break depends on characters far before it.
#include "log/engine/asciibreaks.h"
#include "log/pane/logtext.h"

#include <QRandomGenerator>
#include <QTextBoundaryFinder>
#include <QtTest>

#include <functional>

namespace
{

const QChar SEP(QChar::LineSeparator);

// The first position where asciiLineBreaks and Qt disagree on a break between two characters that
// are neither spaces nor separators, or -1.
int firstDifference(const QString &text)
{
    std::vector<char> ours;
    asciiLineBreaks(text.constData(), text.size(), &ours);
    std::vector<char> qt(size_t(text.size()) + 1, 0);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text);
    for (int pos = finder.toNextBoundary(); pos != -1; pos = finder.toNextBoundary())
        qt[size_t(pos)] = 1;
    for (int i = 0; i <= text.size(); ++i) {
        const bool between = i > 0 && i < text.size() && text[i - 1] != QLatin1Char(' ') &&
                             text[i - 1] != SEP && text[i] != QLatin1Char(' ') && text[i] != SEP;
        if (ours[size_t(i)] != (between ? qt[size_t(i)] : 0))
            return i;
    }
    return -1;
}

QString describe(const QString &text, int at)
{
    QString shown = text;
    shown.replace(SEP, QLatin1Char('~'));
    return QStringLiteral("'%1' (U+2028 shown as ~) at %2").arg(shown).arg(at);
}

// Calls check with every text of the given length over the alphabet.
template <typename Check> void everyText(const QString &alphabet, int length, Check check)
{
    std::vector<int> digits(size_t(length), 0);
    QString text(length, alphabet[0]);
    for (;;) {
        check(text);
        int k = length - 1;
        while (k >= 0 && ++digits[size_t(k)] == alphabet.size()) {
            digits[size_t(k)] = 0;
            text[k] = alphabet[0];
            --k;
        }
        if (k < 0)
            return;
        text[k] = alphabet[digits[size_t(k)]];
    }
}

} // namespace

class TestAsciiBreaks : public QObject
{
    Q_OBJECT

private slots:
    void shortTextsBreakAsQt();
    void longTextsBreakAsQt_data();
    void longTextsBreakAsQt();
    void finderAgreesWithWholePass_data();
    void finderAgreesWithWholePass();
};

void TestAsciiBreaks::shortTextsBreakAsQt()
{
    QString all;
    for (ushort u = 0x20; u <= 0x7E; ++u)
        all += QChar(u);
    all += SEP;
    // One character of each class and of each kind a number is made of, for longer texts.
    const QString kinds = QStringLiteral("a0$%(-)]}/.,|!\"<~ ") + SEP;
    const struct {
        QString alphabet;
        int length;
    } cases[] = {{all, 1}, {all, 2}, {all, 3}, {kinds, 4}};
    for (const auto &c : cases) {
        int failures = 0;
        everyText(c.alphabet, c.length, [&](const QString &text) {
            const int at = firstDifference(text);
            if (at >= 0 && failures++ < 5)
                qWarning("%s", qPrintable(describe(text, at)));
        });
        QCOMPARE(failures, 0);
    }
}

void TestAsciiBreaks::longTextsBreakAsQt_data()
{
    QTest::addColumn<QStringList>("texts");
    // Numbers with signs, brackets, separators and units, cut by spaces and line ends.
    const struct {
        const char *name;
        const char *alphabet;
    } mixes[] = {{"numbers and symbols", "0123456789$%+-.,:/()[]{}<=>~ab "},
                 {"numbers across line ends", "09$%(-)].,/|!a \x01"},
                 // Long runs of letters, digits and spaces, the symbols that count as letters among them.
                 {"numbers among words", "0123456789abcXYZ#&*@^_`      $%(-)/.,\x01"}};
    for (const auto &mix : mixes) {
        const char *alphabet = mix.alphabet;
        QRandomGenerator generator(11);
        QStringList texts;
        for (int n = 0; n < 4000; ++n) {
            QString text;
            const int length = 2 + int(generator.bounded(60));
            for (int i = 0; i < length; ++i) {
                const char c = alphabet[generator.bounded(int(qstrlen(alphabet)))];
                text += c == '\x01' ? SEP : QChar(ushort(c));
            }
            texts << text;
        }
        QTest::newRow(mix.name) << texts;
    }
    // The HEX+ASCII rows of every byte value, as the pane holds them after a timestamp and as a copy gives
    // them.
    QByteArray bytes;
    for (int repeat = 0; repeat < 3; ++repeat)
        for (int b = 0; b < 256; ++b)
            bytes += char((b * (7 + 2 * repeat)) % 256);
    QTest::newRow("rows of every byte")
        << QStringList{QStringLiteral("10:00:00.000:") + hexAsciiRows(bytes), hexAsciiRows(bytes),
                       indentRows(hexAsciiRows(bytes), 13)};
}

void TestAsciiBreaks::longTextsBreakAsQt()
{
    QFETCH(QStringList, texts);
    for (const QString &text : qAsConst(texts)) {
        const int at = firstDifference(text);
        if (at >= 0)
            QFAIL(qPrintable(describe(text, at)));
    }
}

void TestAsciiBreaks::finderAgreesWithWholePass_data()
{
    longTextsBreakAsQt_data();
    // Numbers that run on for thousands of characters, with nothing in them that ends one.
    QTest::newRow("one long number") << QStringList{QStringLiteral("x 12 34.5 6/7 ").repeated(400) + "a"};
}

// Asked in any order, a few places or every one, the finder says what the whole pass marks.
void TestAsciiBreaks::finderAgreesWithWholePass()
{
    QFETCH(QStringList, texts);
    QString joined = texts.join(SEP);
    if (joined.size() > 200000)
        joined.truncate(200000);
    std::vector<char> whole;
    asciiLineBreaks(joined.constData(), joined.size(), &whole);
    const int n = joined.size();
    QRandomGenerator generator(3);
    const struct {
        const char *name;
        std::function<int(int)> position; // the k-th place asked about, or -1 when done
    } orders[] = {
        {"every place", [n](int k) { return k <= n ? k : -1; }},
        {"backwards", [n](int k) { return k <= n ? n - k : -1; }},
        {"strides", [n](int k) { return k * 37 <= n ? k * 37 : -1; }},
        {"at random", [n, &generator](int k) { return k < 3 * n ? int(generator.bounded(n + 1)) : -1; }},
        {"near line ends",
         [n](int k) { return (k / 4) * 71 - k % 4 <= n ? std::max(0, (k / 4) * 71 - k % 4) : -1; }},
    };
    for (const auto &order : orders) {
        AsciiBreakFinder finder(joined.constData(), n);
        for (int k = 0, i = order.position(0); i >= 0; i = order.position(++k))
            if (finder.at(i) != (whole[size_t(i)] != 0))
                QFAIL(qPrintable(QStringLiteral("%1: %2").arg(
                    order.name, describe(joined.mid(std::max(0, i - 30), 60), std::min(i, 30)))));
    }
}

QTEST_GUILESS_MAIN(TestAsciiBreaks)
#include "tst_asciibreaks.moc"
