// What a screen reader learns of the log pane: a few short text events a second however fast data
// comes, each true to the pane's text, and the whole log there to be read through its text interface.
// Accessibility is switched on through Qt's platform layer, as a screen reader's bridge would, and
// the events are caught before they would reach it.
#include "log/pane/logaccessible.h"
#include "log/pane/logannouncer.h"
#include "windowfixture.h"

#include <QAccessible>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>
#include <private/qguiapplication_p.h>

namespace
{

// A copy of what an accessibility event said, kept because the event itself need not outlive the
// handler. Updates carry no place or text here, so they have position -1 and an empty string.
struct TextEvent {
    QAccessible::Event type;
    int position;
    QString text;
};

// The object whose events are kept. Cases set it once their window exists, so what happens during
// construction is not recorded.
QObject *watched = nullptr;
QVector<TextEvent> events;

// Stands in for Qt's update handler. The type is checked before each cast, since it decides which
// event class the pointer really has, and kinds other than these three are dropped.
void catchEvent(QAccessibleEvent *event)
{
    if (event->object() != watched)
        return;
    if (event->type() == QAccessible::TextInserted) {
        const auto *insert = static_cast<QAccessibleTextInsertEvent *>(event);
        events.append({event->type(), insert->changePosition(), insert->textInserted()});
    } else if (event->type() == QAccessible::TextRemoved) {
        const auto *remove = static_cast<QAccessibleTextRemoveEvent *>(event);
        events.append({event->type(), remove->changePosition(), remove->textRemoved()});
    } else if (event->type() == QAccessible::TextUpdated) {
        events.append({event->type(), -1, QString()});
    }
}

QAccessibleTextInterface *paneText(MainWindow &w)
{
    QAccessibleInterface *pane = QAccessible::queryAccessibleInterface(part<LogEdit>(w, "txtEdtOutput"));
    return pane ? pane->textInterface() : nullptr;
}

// Keeps the order of arrival, which the cases rely on when they take the first or last event.
QVector<TextEvent> eventsOf(QAccessible::Event type)
{
    QVector<TextEvent> found;
    for (const TextEvent &event : events)
        if (event.type == type)
            found.append(event);
    return found;
}

} // namespace

class TestLogAnnouncer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        useTemporaryHome();
        // Installed before accessibility is switched on, so that no event goes out uncaught in
        // between.
        QAccessible::installUpdateHandler(catchEvent);
        QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(true);
        QVERIFY(QAccessible::isActive());
    }
    // Both are globals shared by the cases, and a pointer left over from the last case would refer
    // to a destroyed pane.
    void init()
    {
        events.clear();
        watched = nullptr;
    }

    void excerptStartsWithAWholeLine_data();
    void excerptStartsWithAWholeLine();
    void stretchHoldsTheCaret_data();
    void stretchHoldsTheCaret();
    void streamIsToldInFewShortEvents();
    void clearAndTypingAreTold();
};

void TestLogAnnouncer::excerptStartsWithAWholeLine_data()
{
    QTest::addColumn<QString>("tail");
    QTest::addColumn<int>("start");
    QTest::newRow("no line end: all of it") << "3F 2B 7A " << 0;
    // The "B" may be the rest of a line cut in two, so the excerpt starts behind its line end, at
    // 2, and reads "C\nD".
    QTest::newRow("after the first line end") << "B\nC\nD" << 2;
    QTest::newRow("paragraph separator") << QString("B") + QChar(QChar::ParagraphSeparator) + "C" << 2;
    QTest::newRow("line separator") << QString("B") + QChar(QChar::LineSeparator) + "C" << 2;
    // Starting after the line end would mean 4, the length of the text, and leave nothing to say,
    // so all of it is kept.
    QTest::newRow("nothing after the line end") << "BCD\n" << 0;
}

void TestLogAnnouncer::excerptStartsWithAWholeLine()
{
    QFETCH(QString, tail);
    QFETCH(int, start);
    QCOMPARE(excerptStart(tail), start);
}

void TestLogAnnouncer::stretchHoldsTheCaret_data()
{
    QTest::addColumn<int>("lineLength"); // 0: one line without an end
    QTest::addColumn<double>("caretAt"); // a share of the log's length
    QTest::newRow("caret at the end") << 999 << 1.0;
    QTest::newRow("caret at the start") << 999 << 0.0;
    QTest::newRow("caret in old text") << 999 << 0.4;
    QTest::newRow("one long line, caret at the end") << 0 << 1.0;
    QTest::newRow("one long line, caret in it") << 0 << 0.45;
}

void TestLogAnnouncer::stretchHoldsTheCaret()
{
    QFETCH(int, lineLength);
    QFETCH(double, caretAt);
    const int length = 3 * LOG_ACCESSIBLE_CHARS;
    QString text(length, QLatin1Char('x'));
    for (int i = lineLength; lineLength > 0 && i < length; i += lineLength + 1)
        text[i] = QLatin1Char('\n');
    QTextDocument document(text);
    const int caret = int(caretAt * length);
    const LogTextWindow window = logTextWindow(&document, caret);
    QVERIFY(window.start <= caret && caret <= window.end);
    QVERIFY(window.end - window.start <= LOG_ACCESSIBLE_CHARS);
    QVERIFY(window.end - window.start >= LOG_ACCESSIBLE_CHARS / 2);
    if (lineLength > 0)
        QVERIFY(window.start == 0 || text.at(window.start - 1) == QLatin1Char('\n'));
    if (caret == length)
        QCOMPARE(window.end, length);
    // A step of the caret (away from a step of the stretch) leaves the stretch where it is.
    const LogTextWindow next = logTextWindow(&document, std::max(0, caret - 1));
    QVERIFY(next.start == window.start || caret == length);
}

void TestLogAnnouncer::streamIsToldInFewShortEvents()
{
    MainWindow w;
    watched = part<LogEdit>(w, "txtEdtOutput");
    w.setTimestampEnabled(true);
    const QByteArray bytes(4096, '\x5a');
    QElapsedTimer clock;
    clock.start();
    int chunks = 0;
    while (clock.elapsed() < 1200) {
        w.queueReceived(RxChunk{localTimeOfDayUsec(), bytes});
        ++chunks;
        QTest::qWait(2);
    }
    QTRY_COMPARE(w.logSink().receivedCount(), quint64(chunks) * 4096);
    QTest::qWait(2 * LOG_ANNOUNCE_MS);
    const qint64 elapsedMs = clock.elapsed();

    // A read of all the text gives the end of the log, from a line's start, not the whole of it.
    QAccessibleTextInterface *text = paneText(w);
    QVERIFY(text);
    const QString log = part<LogEdit>(w, "txtEdtOutput")->toPlainText();
    QVERIFY(log.size() > 2 * LOG_ACCESSIBLE_CHARS);
    const int count = text->characterCount();
    QVERIFY(count > 0 && count <= LOG_ACCESSIBLE_CHARS);
    QCOMPARE(text->text(0, count), log.right(count));
    QCOMPARE(log.at(log.size() - count - 1), QLatin1Char('\n'));
    QCOMPARE(text->cursorPosition(), count);
    QVERIFY(eventsOf(QAccessible::TextUpdated).isEmpty());
    const QVector<TextEvent> inserts = eventsOf(QAccessible::TextInserted);
    QVERIFY2(inserts.size() >= 2 && inserts.size() <= elapsedMs / LOG_ANNOUNCE_MS + 2,
             qPrintable(QStringLiteral("%1 events for %2 chunks in %3 ms")
                            .arg(inserts.size())
                            .arg(chunks)
                            .arg(elapsedMs)));
    for (const TextEvent &insert : inserts) {
        QVERIFY(!insert.text.isEmpty() && insert.text.size() <= LOG_EXCERPT_CHARS);
        QCOMPARE(text->text(insert.position, insert.position + insert.text.size()), insert.text);
    }
    QCOMPARE(inserts.last().position + inserts.last().text.size(), text->characterCount());
    // Text that left the front of the stretch is told as removed there.
    QVERIFY(!eventsOf(QAccessible::TextRemoved).isEmpty());
    QCOMPARE(eventsOf(QAccessible::TextRemoved).first().position, 0);

    // The caret, moved by keys into older text, takes the stretch with it: every line is within reach.
    QTextCursor caret = part<LogEdit>(w, "txtEdtOutput")->textCursor();
    caret.setPosition(log.size() - count - 1);
    part<LogEdit>(w, "txtEdtOutput")->setTextCursor(caret);
    const LogTextWindow back = logTextWindow(part<LogEdit>(w, "txtEdtOutput"));
    QVERIFY(back.start < caret.position() && caret.position() < back.end);
    QCOMPARE(text->characterCount(), back.end - back.start);
    QCOMPARE(text->text(0, 200), log.mid(back.start, 200));
    QCOMPARE(text->cursorPosition(), caret.position() - back.start);
    text->setCursorPosition(10);
    QCOMPARE(part<LogEdit>(w, "txtEdtOutput")->textCursor().position(), back.start + 10);
    part<LogEdit>(w, "txtEdtOutput")->moveCursor(QTextCursor::Start);
    QCOMPARE(text->text(0, 200), log.left(200));
    QCOMPARE(text->cursorPosition(), 0);
}

void TestLogAnnouncer::clearAndTypingAreTold()
{
    MainWindow w;
    watched = part<LogEdit>(w, "txtEdtOutput");
    for (int i = 0; i < 3; ++i)
        w.onReceive(RxChunk{-1, QByteArray(2000, '\x11')});
    QTest::qWait(2 * LOG_ANNOUNCE_MS);
    events.clear();

    w.onClear();
    const QVector<TextEvent> removes = eventsOf(QAccessible::TextRemoved);
    QCOMPARE(removes.size(), 1);
    QCOMPARE(removes.first().position, 0);
    QCOMPARE(removes.first().text.size(), LOG_EXCERPT_CHARS);

    // Qt's own handler, connected again by the clear, stays quiet: a long line is still told short.
    w.onReceive(RxChunk{-1, QByteArray(2000, '\x22')});
    QTest::qWait(2 * LOG_ANNOUNCE_MS);
    part<LogEdit>(w, "txtEdtOutput")->moveCursor(QTextCursor::Start);
    QTest::keyClicks(part<LogEdit>(w, "txtEdtOutput"), QStringLiteral("ok"));
    QTest::qWait(2 * LOG_ANNOUNCE_MS);
    const QVector<TextEvent> inserts = eventsOf(QAccessible::TextInserted);
    QVERIFY(inserts.size() >= 2);
    QVERIFY(inserts.first().text.size() <= LOG_EXCERPT_CHARS);
    QString typed;
    for (const TextEvent &insert : inserts.mid(1))
        typed += insert.text;
    QCOMPARE(typed, QStringLiteral("ok"));
    QCOMPARE(inserts.at(1).position, 0);
}

QTEST_MAIN(TestLogAnnouncer)
#include "tst_logannouncer.moc"
