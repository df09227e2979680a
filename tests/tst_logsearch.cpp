// Finding a text in the log: which places match, the next and previous match with wrap-around and
// their numbers, the same answers whatever the size of the pieces, and a log that grows, is edited or
// is cleared while a search runs.
#include "log/search/documenttext.h"
#include "log/search/logsearch.h"

#include <QRandomGenerator>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

namespace
{

// A text held in a string, its lines parted by U+2029 as in a document.
class StringText : public SearchText
{
public:
    explicit StringText(const QString &lines = QString()) { set(lines); }
    void set(const QString &lines)
    {
        text = QString(lines).replace(QLatin1Char('\n'), QChar::ParagraphSeparator);
    }
    int length() const override { return text.size(); }
    SearchLine lineAt(int position) const override
    {
        const int start = position == 0 ? 0 : text.lastIndexOf(QChar::ParagraphSeparator, position - 1) + 1;
        int end = text.indexOf(QChar::ParagraphSeparator, position);
        if (end < 0)
            end = text.size();
        return {start, text.mid(start, end - start)};
    }
    QString text;
};

// Every start of the needle, by looking at each position.
QVector<int> everyStart(const QString &text, const QString &needle, Qt::CaseSensitivity cs)
{
    QVector<int> starts;
    for (int i = 0; i + needle.size() <= text.size(); ++i) {
        const QString part = text.mid(i, needle.size());
        if (part.contains(QChar::ParagraphSeparator))
            continue;
        bool same = true;
        for (int k = 0; k < needle.size() && same; ++k)
            same = cs == Qt::CaseSensitive ? part.at(k) == needle.at(k)
                                           : part.at(k).toCaseFolded() == needle.at(k).toCaseFolded();
        if (same)
            starts.append(i);
    }
    return starts;
}

// Runs every piece of work: the find, the current match's number, the count.
void finish(LogSearch &search)
{
    while (search.work(QDeadlineTimer(0))) {
    }
}

// Runs a find, one piece at a time, and gives the match and its number as known then.
QPair<int, int> step(LogSearch &search, LogSearch::Direction direction, int origin = 0)
{
    search.find(direction, origin);
    while (search.finding())
        search.work(QDeadlineTimer(0));
    return {search.current(), search.index()};
}

void append(QTextDocument *doc, const QString &text)
{
    QTextCursor cursor(doc);
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text);
}

} // namespace

class TestLogSearch : public QObject
{
    Q_OBJECT

private slots:
    void placesThatMatch_data();
    void placesThatMatch();
    void piecesGiveTheSameAnswers_data();
    void piecesGiveTheSameAnswers();
    void nextAndPreviousWrapAround();
    void growingLogKeepsMatchAndCountsOn();
    void clearOrEditBeforeTheMatch();
    void findMeetsTextAddedWhileItRuns();
    void counterText_data();
    void counterText();
};

void TestLogSearch::placesThatMatch_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("needle");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<QVector<int>>("starts");
    QTest::newRow("hex bytes within a line") << "0D 0A 41 0D 0A \n0D\n0A "
                                             << "0D 0A" << false << QVector<int>{0, 9};
    QTest::newRow("case folded by default") << "0d 0a 0D 0A"
                                            << "0D 0A" << false << QVector<int>{0, 6};
    QTest::newRow("match case") << "0d 0a 0D 0A"
                                << "0D 0A" << true << QVector<int>{6};
    QTest::newRow("overlapping") << "FF FF FF FF "
                                 << "FF FF" << false << QVector<int>{0, 3, 6};
    QTest::newRow("not across a line end") << "AB\nA\nB"
                                           << "AB" << false << QVector<int>{0};
    QTest::newRow("accented") << "\u00e9t\u00e9 \u00c9T\u00c9"
                              << "\u00c9t\u00e9" << false << QVector<int>{0, 4};
    QTest::newRow("three forms of k") << "k K \u212a"
                                      << "k" << false << QVector<int>{0, 2, 4};
    QTest::newRow("timestamp") << "14:03:27.123:48 \n14:03:28.000:49 "
                               << "03:28" << false << QVector<int>{20};
    QTest::newRow("needle longer than the text") << "AB"
                                                 << "ABC" << false << QVector<int>{};
    QTest::newRow("empty needle") << "AB"
                                  << "" << false << QVector<int>{};
}

void TestLogSearch::placesThatMatch()
{
    QFETCH(QString, text);
    QFETCH(QString, needle);
    QFETCH(bool, matchCase);
    QFETCH(QVector<int>, starts);
    StringText source(text);
    LogSearch search(source);
    search.setQuery(needle, matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive);
    QCOMPARE(search.matchesIn(0, source.length()), starts);
    finish(search);
    QVERIFY(search.counted());
    QCOMPARE(search.count(), starts.size());
}

void TestLogSearch::piecesGiveTheSameAnswers_data()
{
    QTest::addColumn<int>("piece");
    QTest::addColumn<bool>("matchCase");
    for (int piece : {1, 2, 5, 64, 1 << 20})
        for (bool matchCase : {false, true})
            QTest::addRow("piece %d%s", piece, matchCase ? ", match case" : "") << piece << matchCase;
}

// A search done one small piece per turn finds what a search in one go finds, in both directions.
void TestLogSearch::piecesGiveTheSameAnswers()
{
    QFETCH(int, piece);
    QFETCH(bool, matchCase);
    QRandomGenerator random(11);
    QString text;
    const QString letters = QStringLiteral("aAbB \n");
    for (int i = 0; i < 3000; ++i)
        text += letters.at(random.bounded(letters.size()));
    StringText source(text);
    const Qt::CaseSensitivity cs = matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const QVector<int> starts = everyStart(source.text, QStringLiteral("aB"), cs);
    QVERIFY(starts.size() > 50);

    LogSearch search(source, piece);
    search.setQuery(QStringLiteral("aB"), cs);
    QCOMPARE(search.matchesIn(0, source.length()), starts);
    QCOMPARE(step(search, LogSearch::Forward).first, starts.at(0));
    finish(search);
    QCOMPARE(search.index(), 1);
    QCOMPARE(search.count(), starts.size());
    for (int i = 1; i <= starts.size(); ++i) // once round and on to the first again
        QCOMPARE(step(search, LogSearch::Forward),
                 qMakePair(starts.at(i % starts.size()), int(i % starts.size()) + 1));
    for (int i = starts.size() - 1; i >= 0; --i) // back from the first: the last, then down
        QCOMPARE(step(search, LogSearch::Backward), qMakePair(starts.at(i), i + 1));
    // From a place rather than a match: the first at or after it.
    search.setQuery(QStringLiteral("aB"), cs);
    QCOMPARE(step(search, LogSearch::Forward, starts.at(10) - 1).first, starts.at(10));
    finish(search);
    QCOMPARE(search.index(), 11);
    QCOMPARE(step(search, LogSearch::Forward), qMakePair(starts.at(11), 12));
}

void TestLogSearch::nextAndPreviousWrapAround()
{
    StringText source(QStringLiteral("x OK\nOK y\nno\nok"));
    LogSearch search(source);
    search.setQuery(QStringLiteral("ok"), Qt::CaseInsensitive);
    // From the middle: the first match after it, whose number the count then tells.
    QCOMPARE(step(search, LogSearch::Forward, 6), qMakePair(13, 0));
    finish(search);
    QCOMPARE(search.index(), 3);
    QCOMPARE(step(search, LogSearch::Forward), qMakePair(2, 1));
    QCOMPARE(step(search, LogSearch::Backward), qMakePair(13, 3));
    QCOMPARE(step(search, LogSearch::Backward), qMakePair(5, 2));
    QCOMPARE(search.count(), 3);

    // A lone match is found again; no match leaves none current and a count of 0.
    search.setQuery(QStringLiteral("y"), Qt::CaseInsensitive);
    QCOMPARE(step(search, LogSearch::Forward), qMakePair(8, 0));
    QCOMPARE(step(search, LogSearch::Forward), qMakePair(8, 1));
    QCOMPARE(step(search, LogSearch::Backward).first, 8);
    search.setQuery(QStringLiteral("zz"), Qt::CaseInsensitive);
    QCOMPARE(step(search, LogSearch::Forward), qMakePair(-1, 0));
    QVERIFY(search.counted());
    QCOMPARE(search.count(), 0);
}

// Lines added at the end (as the pane adds them) leave the current match and its number alone; the
// count takes in their matches, one that straddles the old end too.
void TestLogSearch::growingLogKeepsMatchAndCountsOn()
{
    QTextDocument doc;
    append(&doc, QStringLiteral("AB 01\nAB 02\n"));
    DocumentText text(&doc);
    LogSearch search(text, 3);
    connect(&doc, &QTextDocument::contentsChange, [&search](int position, int removed, int added) {
        search.textChanged(position, removed, added);
    });
    search.setQuery(QStringLiteral("ab"), Qt::CaseInsensitive);
    QCOMPARE(step(search, LogSearch::Forward, 3), qMakePair(6, 0));
    finish(search);
    QCOMPARE(search.index(), 2);
    QCOMPARE(search.count(), 2);

    append(&doc, QStringLiteral("xA"));
    finish(search);
    QCOMPARE(search.count(), 2);
    append(&doc, QStringLiteral("B\nAB 04\n"));
    QCOMPARE(qMakePair(search.current(), search.index()), qMakePair(6, 2));
    finish(search);
    QCOMPARE(search.count(), 4);
    QCOMPARE(search.matchesIn(0, text.length()), (QVector<int>{0, 6, 13, 16}));
    QCOMPARE(step(search, LogSearch::Forward), qMakePair(13, 3));
}

void TestLogSearch::clearOrEditBeforeTheMatch()
{
    QTextDocument doc;
    append(&doc, QStringLiteral("ok 1\nok 2\nok 3\n"));
    DocumentText text(&doc);
    LogSearch search(text);
    connect(&doc, &QTextDocument::contentsChange, [&search](int position, int removed, int added) {
        search.textChanged(position, removed, added);
    });
    search.setQuery(QStringLiteral("ok"), Qt::CaseSensitive);
    step(search, LogSearch::Forward, 7);
    finish(search);
    QCOMPARE(qMakePair(search.current(), search.index()), qMakePair(10, 3));

    // Text put in before the match moves it, and its number is found again.
    QTextCursor cursor(&doc);
    cursor.insertText(QStringLiteral("ok 0\n"));
    QCOMPARE(qMakePair(search.current(), search.index()), qMakePair(15, 0));
    finish(search);
    QCOMPARE(qMakePair(search.index(), search.count()), qMakePair(4, 4));

    // An edit within the match loses it.
    cursor.setPosition(16);
    cursor.insertText(QStringLiteral("-"));
    QCOMPARE(search.current(), -1);
    finish(search);
    QCOMPARE(search.count(), 3);

    // A clear forgets everything; lines that come after it are counted from nothing.
    step(search, LogSearch::Forward);
    doc.clear();
    QCOMPARE(search.current(), -1);
    finish(search);
    QCOMPARE(search.count(), 0);
    append(&doc, QStringLiteral("ok\n"));
    finish(search);
    QCOMPARE(search.count(), 1);
    QCOMPARE(step(search, LogSearch::Forward).first, 0);
}

// A search that has not yet reached the end meets a line added meanwhile.
void TestLogSearch::findMeetsTextAddedWhileItRuns()
{
    QTextDocument doc;
    append(&doc, QStringLiteral("ERR\n") + QString(200, QLatin1Char('.')) + QStringLiteral("\n"));
    DocumentText text(&doc);
    LogSearch search(text, 16);
    connect(&doc, &QTextDocument::contentsChange, [&search](int position, int removed, int added) {
        search.textChanged(position, removed, added);
    });
    search.setQuery(QStringLiteral("err"), Qt::CaseInsensitive);
    QCOMPARE(step(search, LogSearch::Forward), qMakePair(0, 0));
    search.find(LogSearch::Forward, 0);
    search.work(QDeadlineTimer(0));
    QVERIFY(search.finding());
    append(&doc, QStringLiteral("ERR\n"));
    finish(search);
    QCOMPARE(qMakePair(search.current(), search.index()), qMakePair(205, 2));
    QCOMPARE(search.count(), 2);
}

void TestLogSearch::counterText_data()
{
    QTest::addColumn<bool>("hasCurrent");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("text");
    QTest::newRow("known") << true << 3 << 12 << "3 of 12";
    QTest::newRow("number not known yet") << true << 0 << 12 << "? of 12";
    QTest::newRow("count behind the number") << true << 7 << 5 << "7 of 7";
    QTest::newRow("no current match") << false << 0 << 4 << "0 of 4";
    QTest::newRow("none") << false << 0 << 0 << "0 of 0";
}

void TestLogSearch::counterText()
{
    QFETCH(bool, hasCurrent);
    QFETCH(int, index);
    QFETCH(int, count);
    QFETCH(QString, text);
    QCOMPARE(matchCounterText(hasCurrent, index, count), text);
}

QTEST_MAIN(TestLogSearch)
#include "tst_logsearch.moc"
