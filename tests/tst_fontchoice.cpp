// Which font family the window draws with: the asked one where installed, else the system's own, and
// no font or sheet of the window naming a family the system lacks.
#include "app/fontchoice.h"
#include "app/theme.h"
#include "windowfixture.h"

#include <QFontDatabase>
#include <QRegularExpression>

class TestFontChoice : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { useTemporaryHome(); }
    void choose_data();
    void choose();
    void missingFamilyTakesTheSystemFont();
    void windowNamesOnlyFamiliesTheSystemHas();
};

void TestFontChoice::choose_data()
{
    QTest::addColumn<QString>("asked");
    QTest::addColumn<int>("need");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QString>("chosen");
    const int text = int(FontNeed::Text);
    const int fixed = int(FontNeed::FixedPitch);
    QTest::newRow("present") << "Segoe UI" << text << QStringList{"Arial", "Segoe UI"} << "Segoe UI";
    QTest::newRow("present, fixed pitch") << "Consolas" << fixed << QStringList{"Consolas"} << "Consolas";
    QTest::newRow("listed in other case") << "Monospace" << fixed << QStringList{"monospace"} << "Monospace";
    QTest::newRow("listed with its foundry")
        << "Consolas" << fixed << QStringList{"Consolas [Microsoft]", "Consolas [Other]"} << "Consolas";
    QTest::newRow("absent") << "Segoe UI" << text << QStringList{"DejaVu Sans"} << "System Sans";
    QTest::newRow("absent, fixed pitch")
        << "Consolas" << fixed << QStringList{"DejaVu Sans"} << "System Mono";
    QTest::newRow("only a longer name starts with it")
        << "Segoe UI" << text << QStringList{"Segoe UI Symbol", "Segoe UIX"} << "System Sans";
    QTest::newRow("nothing installed") << "Ubuntu" << text << QStringList{} << "System Sans";
}

void TestFontChoice::choose()
{
    QFETCH(QString, asked);
    QFETCH(int, need);
    QFETCH(QStringList, present);
    QFETCH(QString, chosen);
    const SystemFamilies system{QStringLiteral("System Sans"), QStringLiteral("System Mono")};
    QCOMPARE(chooseFamily(asked, FontNeed(need), present, system), chosen);
}

void TestFontChoice::missingFamilyTakesTheSystemFont()
{
    const QString absent = QStringLiteral("Kolvane No Such Family");
    QCOMPARE(availableFamily(absent, FontNeed::Text),
             QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
    QCOMPARE(availableFamily(absent, FontNeed::FixedPitch),
             QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
    const QStringList installed = installedFamilies();
    if (installed.isEmpty())
        QSKIP("no font installed");
    QCOMPARE(availableFamily(installed.last(), FontNeed::FixedPitch), installed.last());
}

// Every family named by the window's fonts and by any sheet in it is installed or is the system's own.
void TestFontChoice::windowNamesOnlyFamiliesTheSystemHas()
{
    forgetSettings();
    MainWindow w;
    w.stopLoopSend(); // the send button's own sheet, which the window leaves unset until then
    QStringList named{w.font().family(), part<LogEdit>(w, "txtEdtOutput")->font().family(),
                      part<QTextEdit>(w, "txtEdtInput")->font().family()};
    const QRegularExpression family(QStringLiteral("font-family:\\s*\"?([^\";}]+)"));
    QString sheets = w.styleSheet();
    for (const QWidget *child : w.findChildren<QWidget *>())
        sheets += child->styleSheet();
    for (auto it = family.globalMatch(sheets); it.hasNext();)
        named << it.next().captured(1).trimmed();
    QVERIFY(named.contains(themeFamily(UI_FONT)));
    QVERIFY(named.contains(themeFamily(CODE_FONT, FontNeed::FixedPitch)));

    const QStringList systemOwn{QFontDatabase::systemFont(QFontDatabase::GeneralFont).family(),
                                QFontDatabase::systemFont(QFontDatabase::FixedFont).family()};
    for (const QString &name : named)
        QVERIFY2(systemOwn.contains(name) || availableFamily(name, FontNeed::Text) == name, qPrintable(name));
}

QTEST_MAIN(TestFontChoice)
#include "tst_fontchoice.moc"
