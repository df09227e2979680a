// tests/tst_renamedailog.cpp — the rename popup: what each way of closing it returns.
#include "widgets/rename_dailog.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace
{

// Runs `act` on the popup once the modal request is running, then returns the request's answer.
QString ask(const QString &oldname, const QPoint &pos, const std::function<void(RenameDailog *)> &act)
{
    // Queued before getNewName() is called, because that call blocks until the popup closes. The
    // zero timer fires only once an event loop runs, which is the popup's own.
    QTimer::singleShot(0, [act] {
        RenameDailog *popup = RenameDailog::current();
        if (!popup)
            return;
        act(popup);
    });
    // A popup that does not close would hang the test: close it after a generous bound.
    QTimer watchdog;
    // Being local, the watchdog dies when ask() returns, so it cannot close the popup of a later
    // request.
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] {
        if (RenameDailog::current())
            RenameDailog::current()->close();
    });
    watchdog.start(10000);
    return RenameDailog::getNewName(oldname, pos);
}

} // namespace

// Both tests go through ask(), so their lambdas run inside the modal request and their checks on
// the answer run after it.
class TestRenameDailog : public QObject
{
    Q_OBJECT
private slots:
    void answer_data();
    void answer();
    void opensAtPointWithNameSelected();
};

void TestRenameDailog::answer_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("expected"); // compared with isNull() as well
    QTest::newRow("return at once") << "return"
                                    << "Reset";
    QTest::newRow("typing over the selection") << "type"
                                               << "Reboot device";
    // An empty string, not a null one: confirming an emptied box is still an answer, while the
    // cancelling rows below expect null.
    QTest::newRow("cleared and OK") << "clear"
                                    << "";
    QTest::newRow("OK at once") << "ok"
                                << "Reset";
    QTest::newRow("escape") << "escape" << QString();
    QTest::newRow("cancel button") << "cancel" << QString();
    QTest::newRow("typed then cancelled") << "type cancel" << QString();
    QTest::newRow("click outside") << "outside" << QString();
}

void TestRenameDailog::answer()
{
    QFETCH(QString, action);
    QFETCH(QString, expected);
    QWidget elsewhere; // a window beside the popup, to click outside it
    // Placed clear of the popup, which is asked to open at (50, 60).
    elsewhere.setGeometry(400, 300, 300, 200);
    elsewhere.show();
    QVERIFY(QTest::qWaitForWindowExposed(&elsewhere));
    QPointer<RenameDailog> seen;
    const QString got = ask("Reset", QPoint(50, 60), [&](RenameDailog *popup) {
        seen = popup;
        QLineEdit *edit = popup->editBox();
        if (action == "return") {
            QTest::keyClick(edit, Qt::Key_Return);
        } else if (action.startsWith("type")) {
            // The typed text replaces "Reset" only because the name is selected on opening;
            // otherwise the old name would remain in the result.
            QTest::keyClicks(edit, "Reboot device");
            if (action == "type cancel")
                QTest::mouseClick(popup->cancelButton(), Qt::LeftButton);
            else
                QTest::keyClick(edit, Qt::Key_Enter);
        } else if (action == "clear") {
            edit->clear();
            QTest::mouseClick(popup->okButton(), Qt::LeftButton);
        } else if (action == "ok") {
            QTest::mouseClick(popup->okButton(), Qt::LeftButton);
        } else if (action == "escape") {
            QTest::keyClick(edit, Qt::Key_Escape);
        } else if (action == "cancel") {
            QTest::mouseClick(popup->cancelButton(), Qt::LeftButton);
        } else if (action == "outside") {
            // Sent to the window, not the widget, so it passes through Qt's popup handling as a
            // real click does. The point is the window's centre, (550, 400) on screen.
            QTest::mouseClick(elsewhere.windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(150, 100));
        }
    });
    QVERIFY(seen.isNull()); // the popup is gone once the request returns
    QCOMPARE(got, expected);
    // QCOMPARE treats null and empty strings as equal, so this check alone separates "clear" from
    // a cancel.
    QCOMPARE(got.isNull(), expected.isNull());
}

void TestRenameDailog::opensAtPointWithNameSelected()
{
    QPoint at;
    QString selected;
    bool modal = false;
    Qt::WindowFlags flags;
    // The values are copied out here because the popup no longer exists once ask() returns.
    const QString got = ask("Ping", QPoint(130, 210), [&](RenameDailog *popup) {
        at = popup->frameGeometry().topLeft();
        selected = popup->editBox()->selectedText();
        modal = popup->isModal();
        flags = popup->windowFlags();
        // A failing check leaves only the lambda, skipping reject(); the watchdog then ends the
        // request.
        QCOMPARE(popup->editBox()->height(), 24);
        QVERIFY(popup->editBox()->width() >= 200);
        QVERIFY(popup->okButton()->isDefault());
        popup->reject();
    });
    QVERIFY(got.isNull());
    QCOMPARE(at, QPoint(130, 210));
    QCOMPARE(selected, QString("Ping"));
    QVERIFY(modal);
    QVERIFY(flags.testFlag(Qt::FramelessWindowHint));
    // Window types share bits: Qt::Tool contains all those of Qt::Popup, so testFlag() would
    // accept either. Masking and comparing the whole type does not.
    QCOMPARE(Qt::WindowType(int(flags & Qt::WindowType_Mask)), Qt::Popup);
    QVERIFY(!RenameDailog::current());
}

QTEST_MAIN(TestRenameDailog)
#include "tst_renamedailog.moc"
