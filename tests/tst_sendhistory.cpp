// tests/tst_sendhistory.cpp — the send pane's history: what it keeps, walking it, and its file.
#include "persist/failure.h"
#include "transmit/sendhistory.h"

#include <QtTest>

namespace
{

// A walk written as keys: '<' back, '>' forward; each step gives the text shown after it ("-" when the
// key changes nothing). `shown` is what the pane holds when the walk starts.
QStringList walk(SendHistory &history, QString shown, const QString &keys)
{
    QStringList seen;
    for (const QChar key : keys) {
        // Only back() is given the text on show, so it is the one place where the history can
        // learn the draft; forward() takes nothing and has to bring back what back() was told.
        const std::optional<QString> text = key == QLatin1Char('<') ? history.back(shown) : history.forward();
        // A key that changes nothing leaves `shown` alone, so the next back() still sees what the
        // pane would hold.
        if (text)
            shown = *text;
        seen << (text ? *text : QStringLiteral("-"));
    }
    return seen;
}

} // namespace

// Qt Test runs each slot once per row of its _data table, and every test builds its own
// SendHistory or only parses bytes, so no row depends on another.
class TestSendHistory : public QObject
{
    Q_OBJECT
private slots:
    void kept_data();
    void kept();
    void walking_data();
    void walking();
    void typedDraftAfterWalkingIsTheNewDraft();
    void sendingEndsTheWalk();
    void fileRoundTrip();
    void damagedFile_data();
    void damagedFile();
};

void TestSendHistory::kept_data()
{
    QTest::addColumn<QStringList>("added");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("in order") << QStringList{"a", "b", "c"} << QStringList{"a", "b", "c"};
    QTest::newRow("consecutive duplicates once")
        << QStringList{"a", "a", "b", "b", "a"} << QStringList{"a", "b", "a"};
    // The empty text is dropped before it can part the two "a", so the second is still a
    // consecutive duplicate and one "a" is left.
    QTest::newRow("empty not kept") << QStringList{"a", "", "a"} << QStringList{"a"};
    QTest::newRow("line breaks kept") << QStringList{"a\nb", "a\r\nb"} << QStringList{"a\nb", "a\r\nb"};
    QTest::newRow("too long not kept")
        << QStringList{"a", QString(SendHistory::TEXT_MAX + 1, 'x'), "a"} << QStringList{"a"};
    QStringList many;
    // The texts are "0" to "249"; mid(150) is "150" to "249", so the oldest go first.
    for (int i = 0; i < 250; ++i)
        many << QString::number(i);
    QTest::newRow("newest hundred") << many << QStringList(many.mid(150));
}

void TestSendHistory::kept()
{
    QFETCH(QStringList, added);
    QFETCH(QStringList, texts);
    SendHistory history;
    for (const QString &text : added)
        history.add(text);
    QCOMPARE(history.texts(), texts);
    QCOMPARE(SendHistory(added).texts(), texts); // a stored list is taken by the same rules
}

void TestSendHistory::walking_data()
{
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QStringList>("seen");
    const QStringList three{"a", "b", "c"};
    QTest::newRow("back to the oldest, then no further") << three << "draft"
                                                         << "<<<<" << QStringList{"c", "b", "a", "-"};
    QTest::newRow("forward past the newest restores the draft")
        << three << "draft"
        << "<<>>>" << QStringList{"c", "b", "c", "draft", "-"};
    QTest::newRow("empty draft restored") << three << ""
                                          << "<>" << QStringList{"c", ""};
    QTest::newRow("forward before any walk") << three << "draft"
                                             << ">" << QStringList{"-"};
    // The draft "c" equals the newest entry, so the first back passes over it to "b". Going
    // forward, "c" is both the newest and the draft, which leaves the fifth key nothing to show.
    QTest::newRow("draft that is the newest is not shown twice")
        << three << "c"
        << "<<>>>" << QStringList{"b", "a", "b", "c", "-"};
    QTest::newRow("only the newest, shown") << QStringList{"c"} << "c"
                                            << "<>" << QStringList{"-", "-"};
    QTest::newRow("nothing sent") << QStringList() << "draft"
                                  << "<>" << QStringList{"-", "-"};
    // Only the newest entry is compared with the draft; equal texts further back are separate
    // steps.
    QTest::newRow("an older duplicate stays") << QStringList{"a", "b", "a"} << "x"
                                              << "<<<" << QStringList{"a", "b", "a"};
}

void TestSendHistory::walking()
{
    QFETCH(QStringList, sent);
    QFETCH(QString, shown);
    QFETCH(QString, keys);
    QFETCH(QStringList, seen);
    SendHistory history(sent);
    QCOMPARE(walk(history, shown, keys), seen);
}

// Back at the draft, the pane is the user's again: what is typed there is what the next walk restores.
void TestSendHistory::typedDraftAfterWalkingIsTheNewDraft()
{
    SendHistory history({"a", "b"});
    QCOMPARE(walk(history, "one", "<>"), (QStringList{"b", "one"}));
    QCOMPARE(walk(history, "two", "<<>>"), (QStringList{"b", "a", "b", "two"}));
}

void TestSendHistory::sendingEndsTheWalk()
{
    SendHistory history({"a", "b", "c"});
    QCOMPARE(walk(history, "draft", "<<"), (QStringList{"c", "b"}));
    // The new "b" is compared with the newest entry "c", not with the older "b", so it is kept.
    history.add("b"); // the text walked to, sent again
    QCOMPARE(history.texts(), (QStringList{"a", "b", "c", "b"}));
    // The walk starts afresh from the new "b", which is on show already, so back gives "c". Had
    // the old place in the list survived the sending, back would have given "a".
    QCOMPARE(walk(history, "b", "<>>"), (QStringList{"c", "b", "-"}));
}

void TestSendHistory::fileRoundTrip()
{
    // These are texts that JSON has to escape or could lose: quotes, a backslash, a NUL, a
    // character of two UTF-16 units, and outer spaces. The NUL is joined on as a QChar because a
    // plain literal would end at it.
    const QStringList texts{"AT",
                            "line one\nline two\r\n",
                            "\"quoted\" \\ back",
                            QString(QChar(0)) + "nul",
                            "\u00e9\u20ac\U0001F600",
                            "  spaces  "};
    QCOMPARE(parseSendHistory(sendHistoryDocument(texts)), texts);
    // An empty list is a valid document, unlike the empty file below, which is refused.
    QCOMPARE(parseSendHistory(sendHistoryDocument({})), QStringList());
}

void TestSendHistory::damagedFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("cut short") << QByteArray("[\"AT\", \"AT");
    QTest::newRow("not a list") << QByteArray("{\"a\": \"AT\"}");
    // One wrong entry refuses the whole file; the good "AT" before it is not saved on its own.
    QTest::newRow("a number among texts") << QByteArray("[\"AT\", 5]");
    // The length is given because the bytes begin with a NUL; without it the array would be empty
    // and repeat the first row.
    QTest::newRow("binary") << QByteArray("\x00\xFF\xFE[", 4);
}

void TestSendHistory::damagedFile()
{
    QFETCH(QByteArray, bytes);
    QVERIFY_EXCEPTION_THROWN(parseSendHistory(bytes), Failure);
}

QTEST_GUILESS_MAIN(TestSendHistory)
#include "tst_sendhistory.moc"
