// The find controller without a window: the counter as the search gets there, the match asked for
// revealed once, a search that starts at the top of the view, no match at all, the log changing under
// a search, and closing.
#include "log/search/documenttext.h"
#include "log/search/findcontrol.h"
#include "log/engine/linechange.h"

#include <QSignalSpy>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

Q_DECLARE_METATYPE(FindView)

namespace
{

// A log of lines, searched as the pane's document is; the top of the view at `shown`.
struct Fixture {
    explicit Fixture(const QString &lines)
        : doc(lines), control(*new DocumentText(&doc), [this] { return shown; }),
          views(&control, &FindControl::viewChanged)
    {
        QObject::connect(
            &doc, &QTextDocument::contentsChange, &control, [this](int position, int removed, int added) {
                changed = control.textChanged(changeStart(&doc, position, removed, added), removed, added);
            });
    }
    // Takes the views shown until the search has nothing more to do into `seen`; false when it never
    // got there.
    bool settle()
    {
        const bool done =
            QTest::qWaitFor([this] { return !control.search().finding() && control.search().counted(); });
        seen.clear();
        for (const QList<QVariant> &args : views)
            seen.append(args.first().value<FindView>());
        views.clear();
        return done && !seen.isEmpty();
    }
    int reveals() const
    {
        return int(std::count_if(seen.begin(), seen.end(), [](const FindView &view) { return view.reveal; }));
    }

    QTextDocument doc;
    int shown = 0;
    FindControl control;
    QSignalSpy views;
    bool changed = false;
    QList<FindView> seen;
};

} // namespace

class TestFindControl : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { qRegisterMetaType<FindView>(); }
    void walkTheMatchesAndTheCaseRule();
    void startsAtTheTopOfTheView();
    void noMatchAndNoText();
    void logChangesTakenInUntilClosed();
};

void TestFindControl::walkTheMatchesAndTheCaseRule()
{
    Fixture f(QStringLiteral("boot\nx\nboot\nBOOT"));
    f.control.setQuery(QStringLiteral("boot"), false);
    QVERIFY(f.settle());
    QCOMPARE(f.seen.last().counter, QStringLiteral("1 of 3"));
    QCOMPARE(f.reveals(), 1);
    QVERIFY(f.control.hasMatch());
    QCOMPARE(f.control.search().current(), 0);

    f.control.next();
    QVERIFY(f.settle());
    QCOMPARE(f.seen.last().counter, QStringLiteral("2 of 3"));
    QCOMPARE(f.reveals(), 1);
    f.control.previous();
    f.control.previous(); // wraps around the start
    QVERIFY(f.settle());
    QCOMPARE(f.seen.last().counter, QStringLiteral("3 of 3"));

    f.control.setQuery(QStringLiteral("boot"), true); // case matters: from "BOOT" on, wrapping around
    QVERIFY(f.settle());
    QCOMPARE(f.seen.last().counter, QStringLiteral("1 of 2"));
    QCOMPARE(f.control.search().current(), 0);
}

void TestFindControl::startsAtTheTopOfTheView()
{
    Fixture f(QStringLiteral("boot\nx\nboot\nx"));
    f.shown = 5;
    f.control.setQuery(QStringLiteral("boot"), false);
    QVERIFY(f.settle());
    QCOMPARE(f.seen.last().counter, QStringLiteral("2 of 2"));
    QCOMPARE(f.control.search().current(), 7);
    f.control.setQuery(QStringLiteral("boo"), false); // a shorter text starts where the match was
    QVERIFY(f.settle());
    QCOMPARE(f.seen.last().counter, QStringLiteral("2 of 2"));
}

void TestFindControl::noMatchAndNoText()
{
    Fixture f(QStringLiteral("boot\nx"));
    f.control.setQuery(QStringLiteral("zz"), false);
    QVERIFY(f.settle());
    QCOMPARE(f.seen.last().counter, QStringLiteral("0 of 0"));
    QVERIFY(f.seen.last().none);
    QCOMPARE(f.reveals(), 0);
    QVERIFY(!f.control.hasMatch());

    f.control.setQuery(QString(), false);
    QVERIFY(f.settle());
    QVERIFY(f.seen.last().counter.isEmpty());
    QVERIFY(!f.seen.last().none);
}

// Lines added while a text is searched are counted without a word from the user; after close the log
// changes unseen.
void TestFindControl::logChangesTakenInUntilClosed()
{
    Fixture f(QStringLiteral("boot\nx\n"));
    f.control.setQuery(QStringLiteral("boot"), false);
    QVERIFY(f.settle());
    QCOMPARE(f.seen.last().counter, QStringLiteral("1 of 1"));
    QTextCursor cursor(&f.doc);
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QStringLiteral("boot\n"));
    QVERIFY(f.changed);
    QTRY_VERIFY(!f.views.isEmpty());
    QVERIFY(f.settle());
    QCOMPARE(f.seen.last().counter, QStringLiteral("1 of 2"));

    f.control.close();
    QVERIFY(!f.control.hasMatch());
    cursor.insertText(QStringLiteral("boot\n"));
    QVERIFY(!f.changed);
    QCoreApplication::processEvents();
    QVERIFY(f.views.isEmpty());
}

QTEST_MAIN(TestFindControl)
#include "tst_findcontrol.moc"
