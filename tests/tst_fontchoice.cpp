// Which font family the window draws with: the asked one where the system draws it, else the system's
// own, else a listed one of the kind, and no font or sheet of the window naming a family the system
// does not draw.
#include "app/fontchoice.h"
#include "app/theme.h"
#include "windowfixture.h"

#include <QFontInfo>
#include <QRegularExpression>

class TestFontChoice : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { useTemporaryHome(); }
    void choose_data();
    void choose();
    void missingFamilyTakesOneTheSystemDraws();
    void windowNamesOnlyFamiliesTheSystemHas();
};

// listed: "Name" a face the system draws at any size, "Name/fixed" a fixed-pitch one, "Name/alias" a name
// the system lists with no face behind it. A name without a face is drawn in the first listed face, as
// the toolkit does under Wine.
FontSystem fakeSystem(const QStringList &listed, const QStringList &own)
{
    FontSystem system;
    QStringList faces;
    for (const QString &entry : listed) {
        const QStringList parts = entry.split(QLatin1Char('/'));
        const QString kind = parts.value(1);
        system.listed.append({parts[0], kind == QLatin1String("fixed"), kind != QLatin1String("alias")});
        if (kind != QLatin1String("alias"))
            faces << parts[0];
    }
    system.own = {own[0], own[1]};
    system.drawnFamily = [faces](const QString &family) {
        for (const QString &face : faces)
            if (face.compare(family, Qt::CaseInsensitive) == 0)
                return face;
        return faces.value(0, QStringLiteral("Fallback Face"));
    };
    return system;
}

void TestFontChoice::choose_data()
{
    QTest::addColumn<QString>("asked");
    QTest::addColumn<int>("need");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QStringList>("own");
    QTest::addColumn<QString>("chosen");
    const int text = int(FontNeed::Text);
    const int fixed = int(FontNeed::FixedPitch);
    const QStringList system{"System Sans", "System Mono"};
    QTest::newRow("present") << "Segoe UI" << text << QStringList{"Arial", "Segoe UI"} << system
                             << "Segoe UI";
    QTest::newRow("present, fixed pitch")
        << "Consolas" << fixed << QStringList{"Consolas/fixed"} << system << "Consolas";
    QTest::newRow("listed in other case")
        << "Monospace" << fixed << QStringList{"monospace/fixed"} << system << "Monospace";
    QTest::newRow("listed with its foundry")
        << "Consolas" << fixed << QStringList{"Consolas [Microsoft]/fixed", "Consolas [Other]/fixed"}
        << system << "Consolas";
    QTest::newRow("absent") << "Segoe UI" << text << QStringList{"DejaVu Sans", "System Sans"} << system
                            << "System Sans";
    QTest::newRow("absent, fixed pitch")
        << "Consolas" << fixed << QStringList{"DejaVu Sans Mono/fixed", "System Mono/fixed"} << system
        << "System Mono";
    QTest::newRow("only a longer name starts with it")
        << "Segoe UI" << text << QStringList{"Segoe UI Symbol", "Segoe UIX", "System Sans"} << system
        << "System Sans";
    // Wine without Tahoma: its interface font is a listed name with nothing behind it, its fixed-pitch
    // font is missing, and both would be drawn in a math face.
    const QStringList wine{"DejaVu Math TeX Gyre", "DejaVu Serif", "DejaVu Sans Mono/fixed", "DejaVu Sans",
                           "MS Shell Dlg 2/alias"};
    const QStringList wineOwn{"MS Shell Dlg 2", "Courier New"};
    QTest::newRow("system's own has no face") << "Segoe UI" << text << wine << wineOwn << "DejaVu Sans";
    QTest::newRow("system's own has no face, fixed pitch")
        << "Consolas" << fixed << wine << wineOwn << "DejaVu Sans Mono";
    QTest::newRow("a sans-serif face of a foundry")
        << "Segoe UI" << text << QStringList{"Serif Face", "Plain Sans [Foundry]"} << wineOwn << "Plain Sans";
    QTest::newRow("no face of the kind")
        << "Consolas" << fixed << QStringList{"DejaVu Sans"} << wineOwn << "Courier New";
    QTest::newRow("nothing installed") << "Ubuntu" << text << QStringList{} << system << "System Sans";
}

void TestFontChoice::choose()
{
    QFETCH(QString, asked);
    QFETCH(int, need);
    QFETCH(QStringList, listed);
    QFETCH(QStringList, own);
    QFETCH(QString, chosen);
    QCOMPARE(chooseFamily(asked, FontNeed(need), fakeSystem(listed, own)), chosen);
}

// A missing family is replaced by one this system really draws, of the kind asked for.
void TestFontChoice::missingFamilyTakesOneTheSystemDraws()
{
    const QStringList installed = installedFamilies();
    if (installed.isEmpty())
        QSKIP("no font installed");
    const QString absent = QStringLiteral("Kolvane No Such Family");
    for (const FontNeed need : {FontNeed::Text, FontNeed::FixedPitch}) {
        const QString chosen = availableFamily(absent, need);
        QVERIFY2(installed.contains(chosen, Qt::CaseInsensitive) ||
                     QFontInfo(QFont(chosen)).family() == chosen,
                 qPrintable(chosen));
        if (need == FontNeed::FixedPitch)
            QVERIFY2(QFontInfo(QFont(chosen)).fixedPitch(), qPrintable(chosen));
    }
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

    for (const QString &name : named)
        QVERIFY2(availableFamily(name, FontNeed::Text) == name, qPrintable(name));
}

QTEST_MAIN(TestFontChoice)
#include "tst_fontchoice.moc"
