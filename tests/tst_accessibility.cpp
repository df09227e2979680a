// What a screen reader learns: every control of the window says what it is for, the quick-send rows
// are found by their names in the table, and a balloon announces its title and message.
// Accessibility is on, switched on through Qt's platform layer as a screen reader's bridge would.
#include "windowfixture.h"

#include "widgets/rename_dailog.h"

#include <QAccessible>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTimer>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>
#include <private/qguiapplication_p.h>

namespace
{

bool isControl(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::Button:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::SpinBox:
        return true;
    default:
        return false;
    }
}

// What a control is for. A combo box on Linux gives its current item as its name; its accessible name
// is what it says when it holds nothing, and on other systems always.
QString purpose(QAccessibleInterface *iface)
{
    if (iface->role() == QAccessible::ComboBox)
        return static_cast<QWidget *>(iface->object())->accessibleName();
    return iface->text(QAccessible::Name);
}

QString whichControl(QAccessibleInterface *iface)
{
    const QObject *object = iface->object();
    if (!object)
        return QStringLiteral("an object-less control");
    return QStringLiteral("%1 '%2' under %3")
        .arg(QLatin1String(object->metaObject()->className()), object->objectName(),
             object->parent() ? QLatin1String(object->parent()->metaObject()->className())
                              : QLatin1String("-"));
}

// Controls under `iface` whose purpose has no word in it ("" and "..." say nothing). Hidden ones
// count: they show later. Qt's toolbar extension button is left out: the toolbar holds no actions,
// so it never shows.
void collectUnnamed(QAccessibleInterface *iface, QStringList &unnamed)
{
    static const QRegularExpression word(QStringLiteral("\\w"));
    const bool toolbarExtension = iface->object() && iface->object()->inherits("QToolBarExtension");
    if (isControl(iface->role()) && !toolbarExtension && !purpose(iface).contains(word))
        unnamed << whichControl(iface);
    for (int i = 0; i < iface->childCount(); ++i)
        if (QAccessibleInterface *child = iface->child(i))
            collectUnnamed(child, unnamed);
}

QStringList unnamedControls(QObject *root)
{
    QStringList unnamed;
    collectUnnamed(QAccessible::queryAccessibleInterface(root), unnamed);
    return unnamed;
}

// The quick-send table as a screen reader walks it: its child cells, by name.
QStringList rowNames(QTableWidget *table, int row)
{
    QAccessibleTableInterface *cells = QAccessible::queryAccessibleInterface(table)->tableInterface();
    QStringList names;
    for (int column = 0; column < table->columnCount(); ++column)
        names << cells->cellAt(row, column)->text(QAccessible::Name);
    return names;
}

// Where the child cell of that name is, as (column, row); (-1, -1) when no cell has it.
QPoint cellNamed(QTableWidget *table, const QString &name)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(table);
    for (int i = 0; i < iface->childCount(); ++i) {
        QAccessibleInterface *child = iface->child(i);
        if (child->role() == QAccessible::Cell && child->text(QAccessible::Name) == name) {
            const QAccessibleTableCellInterface *cell = child->tableCellInterface();
            return QPoint(cell->columnIndex(), cell->rowIndex());
        }
    }
    return QPoint(-1, -1);
}

struct Alert {
    QAccessible::Role role;
    QString name;
    QString description;
    bool visible;
};
QVector<Alert> alerts;

void recordAlerts(QAccessibleEvent *event)
{
    if (event->type() != QAccessible::Alert)
        return;
    QAccessibleInterface *iface = event->accessibleInterface();
    alerts.append({iface->role(), iface->text(QAccessible::Name), iface->text(QAccessible::Description),
                   !iface->state().invisible});
}

} // namespace

class TestAccessibility : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        useTemporaryHome();
        QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(true);
        QVERIFY(QAccessible::isActive());
    }
    void init() { forgetSettings(); }
    void cleanup() { BalloonTip::hideBalloon(); }

    void everyControlSaysWhatItIsFor();
    void quickSendRowsAreFoundByName();
    void rowsOutOfViewAreFoundByName();
    void portWithoutDescriptionIsExplained();
    void balloonAnnouncesTitleAndMessage_data();
    void balloonAnnouncesTitleAndMessage();
};

void TestAccessibility::everyControlSaysWhatItIsFor()
{
    MainWindow w;
    w.show();
    // Qt's table leaves its cell widgets out of its accessible tree; the keyboard still reaches them.
    QList<QObject *> roots{&w};
    for (int row = 0; row < part<TableWidget>(w, "quickSendTable")->rowCount(); ++row)
        for (int column = 0; column < part<TableWidget>(w, "quickSendTable")->columnCount(); ++column)
            roots << part<TableWidget>(w, "quickSendTable")->cellWidget(row, column);
    for (const QString &look : {QStringLiteral("maximize"), QStringLiteral("restore")}) {
        w.setMaximizeButton(look);
        QCOMPARE(part<QPushButton>(w, "btnMax")->accessibleName().toLower(),
                 look); // the name says what a press does now
        QStringList unnamed;
        for (QObject *root : roots)
            unnamed << unnamedControls(root);
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral("; "))));
    }
}

void TestAccessibility::quickSendRowsAreFoundByName()
{
    MainWindow w;
    QTableWidget *table = part<TableWidget>(w, "quickSendTable");
    QCOMPARE(rowNames(table, 6), (QStringList{"7", sendOptionsEntry(w, "H")->text(), "7 data"}));

    w.initQuickSendButton(2, QStringLiteral("Reset"), QStringLiteral("AS"), QStringLiteral("AT+RST\\r\\n"));
    QCOMPARE(cellNamed(table, QStringLiteral("Reset")), QPoint(0, 2));
    QCOMPARE(rowNames(table, 2), (QStringList{"Reset", sendOptionsEntry(w, "AS")->text(), "Reset data"}));

    // A mode chosen from the send options menu is told in the menu's words.
    chooseQuickSendMode(w, 2, QStringLiteral("BF"));
    QAccessibleInterface *mode = QAccessible::queryAccessibleInterface(table)->tableInterface()->cellAt(2, 1);
    QCOMPARE(mode->text(QAccessible::Name), sendOptionsEntry(w, "BF")->text());
    QCOMPARE(mode->text(QAccessible::Description), sendOptionsEntry(w, "BF")->statusTip());

    QStringList popupUnnamed{QStringLiteral("popup not shown")};
    QTimer::singleShot(0, [&popupUnnamed] {
        RenameDailog *popup = RenameDailog::current();
        QVERIFY(popup);
        popupUnnamed = unnamedControls(popup);
        popup->editBox()->setText(QStringLiteral("Flash"));
        popup->okButton()->click();
    });
    w.onQuickSendRightClick(2);
    QVERIFY2(popupUnnamed.isEmpty(), qPrintable(popupUnnamed.join(QStringLiteral("; "))));
    QCOMPARE(rowNames(table, 2), (QStringList{"Flash", sendOptionsEntry(w, "BF")->text(), "Flash data"}));
    QCOMPARE(cellNamed(table, QStringLiteral("Reset")), QPoint(-1, -1));

    // The names ride on the cells without showing under the row's widgets.
    QVERIFY(table->cellWidget(2, 0));
    QCOMPARE(table->item(2, 0)->text(), QString());
}

// A long table gives widgets to the rows in view only; the rows beyond are found by name all the same.
void TestAccessibility::rowsOutOfViewAreFoundByName()
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("many.csv")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    for (int row = 1; row <= 2000; ++row)
        file.write("row" + QByteArray::number(row) + ",AF,/tmp/f" + QByteArray::number(row) + "\n");
    file.close();
    MainWindow w;
    QVERIFY(w.loadQuickSend(file.fileName(), false));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTableWidget *table = part<TableWidget>(w, "quickSendTable");
    QVERIFY(!table->cellWidget(1499, 0));
    QCOMPARE(cellNamed(table, QStringLiteral("row1500")), QPoint(0, 1499));
    QCOMPARE(rowNames(table, 1499),
             (QStringList{"row1500", sendOptionsEntry(w, "AF")->text(), "row1500 data"}));
    QCOMPARE(rowNames(table, 2005), (QStringList{"2006", sendOptionsEntry(w, "H")->text(), "2006 data"}));
}

// "n/a" beside a port says, on hover and to a screen reader, that the system describes it nowhere.
void TestAccessibility::portWithoutDescriptionIsExplained()
{
    MainWindow w;
    int explained = 0;
    for (int i = 0; i < part<Combo>(w, "cmbPort")->count(); ++i) {
        const bool bare = part<Combo>(w, "cmbPort")->itemText(i).endsWith(QLatin1String("  n/a")) ||
                          part<Combo>(w, "cmbPort")->itemText(i).endsWith(QLatin1String("  n/a (Busy)"));
        const QString tip = part<Combo>(w, "cmbPort")->itemData(i, Qt::ToolTipRole).toString();
        QCOMPARE(tip.contains(QLatin1String("no description")), bare);
        QCOMPARE(part<Combo>(w, "cmbPort")->itemData(i, Qt::AccessibleDescriptionRole).toString(), tip);
        explained += bare;
    }
    if (explained == 0)
        QSKIP("no port without a description on this machine");
}

void TestAccessibility::balloonAnnouncesTitleAndMessage_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("msg");
    QTest::addColumn<QStringList>("announced"); // name and description; empty: no alert
    QTest::newRow("failure") << "Open port failed"
                             << "Permission denied" << QStringList{"Open port failed", "Permission denied"};
    QTest::newRow("lines of a port list")
        << "2 Port(s) Found"
        << "/dev/ttyS0  n/a\n/dev/ttyUSB0  FT232R\n"
        << QStringList{"2 Port(s) Found", "/dev/ttyS0  n/a\n/dev/ttyUSB0  FT232R\n"};
    QTest::newRow("rich text is read as shown")
        << "Send Failed"
        << "<b>'zz'</b> is not hexadecimal." << QStringList{"Send Failed", "'zz' is not hexadecimal."};
    QTest::newRow("title only") << "Invalid Parameter"
                                << "" << QStringList{"Invalid Parameter", ""};
    QTest::newRow("nothing to show") << ""
                                     << "" << QStringList();
}

void TestAccessibility::balloonAnnouncesTitleAndMessage()
{
    QFETCH(QString, title);
    QFETCH(QString, msg);
    QFETCH(QStringList, announced);
    alerts.clear();
    QAccessible::installUpdateHandler(recordAlerts);
    BalloonTip::showBalloon(title, msg, QPoint(100, 100), 5000);
    QAccessible::installUpdateHandler(nullptr);
    if (announced.isEmpty()) {
        QCOMPARE(alerts.size(), 0);
        return;
    }
    QCOMPARE(alerts.size(), 1);
    QCOMPARE(alerts[0].role, QAccessible::AlertMessage);
    QCOMPARE((QStringList{alerts[0].name, alerts[0].description}), announced);
    QVERIFY(alerts[0].visible);
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
