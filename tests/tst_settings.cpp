// Kolvane.xml through the main window: a first start, a full save compared byte for byte, and loading
// every key with its missing, empty and odd values.
#include "settingsexample.h"
#include "windowfixture.h"

#include "persist/except_logger.h"
#include "persist/settingsdoc.h"
#include "widgets/combo.h"

namespace
{

// Builds main windows on a settings file and checks what they load from it and save to it. A
// window reads the file while it is constructed, so a test calls writeSettings() first, and writes
// it when saveSettings() is called. Many tests end one window in an inner block and then build a
// second, which can know the first one's settings from the file alone. init() forgets the settings
// before each test, so a test that writes no file sees a first start. The constant here is the
// file expected byte for byte.
const QByteArray EXAMPLE(SETTINGS_EXAMPLE);

// A send text of `length` units in lines of markup characters, which the file writes longest.
QString longSendText(int length)
{
    // 26 times three characters and a line feed make 79 characters. In the file "&" takes five
    // bytes and "<" and ">" four each, so such a line becomes 26 * 13 + 1 = 339 bytes.
    const QString line = QStringLiteral("&<>").repeated(26) + QLatin1Char('\n');
    // One copy more than the division gives, so that there is always enough to cut. For a length
    // of 200, 200 / 79 is 2, three copies make 237 characters, and truncate() leaves 200.
    QString text = line.repeated(length / line.size() + 1);
    text.truncate(length);
    return text;
}

QByteArray savedSettings()
{
    QFile file(settingsFolder() + QStringLiteral("/Kolvane.xml"));
    // A file that cannot be opened gives empty bytes, which then fail the caller's check of the
    // contents.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeSettings(const QByteArray &bytes)
{
    // QFile creates a missing file but not the folder it lies in.
    QDir().mkpath(settingsFolder());
    QFile file(settingsFolder() + QStringLiteral("/Kolvane.xml"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The bytes are flushed when `file` goes out of scope, which is before the caller builds the
    // window that reads them.
    file.write(bytes);
}

// A settings file holding the given PortConfig and GUISettings children.
QByteArray document(const QByteArray &portConfig, const QByteArray &gui, const QByteArray &contents = "")
{
    // `contents` goes straight into Send, so a text has to bring its own Value tags. An argument
    // left empty makes its keys missing, which loads differently from keys that are present but
    // empty.
    return "<?xml version=\"1.0\"?><Kolvane><GUISettings><PortConfig>" + portConfig + "</PortConfig>" + gui +
           "</GUISettings><Contents><Send>" + contents + "</Send></Contents></Kolvane>";
}

} // namespace

class TestSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { useTemporaryHome(); }
    void init() { forgetSettings(); }

    void firstStartCreatesFolderAndEmptyErrorLog();
    void saveMatchesTheExampleByteForByte();
    void exampleLoadsAndSavesUnchanged();
    void roundTripOfAwkwardSendText();
    void viewEntryLabelIsNotStored();
    void sendTextAtTheLimitRoundTrips();
    void longerSendTextIsLeftOutOnce();
    void loadAppliesKeys_data();
    void loadAppliesKeys();
    void hostileFileAppliesNothing_data();
    void hostileFileAppliesNothing();
    void hexAsciiViewSavedAndLoaded();
    void lineEndingSavedAndLoaded_data();
    void lineEndingSavedAndLoaded();
    void enterSendsSavedAndLoaded();
};

void TestSettings::firstStartCreatesFolderAndEmptyErrorLog()
{
    // The folder and the log are checked before this test builds a window, so the window has no
    // part in making them.
    installExceptLogger();
    QVERIFY(QFileInfo(settingsFolder()).isDir());
    QCOMPARE(QFileInfo(settingsFolder() + QStringLiteral("/error.log")).size(), qint64(0));
    MainWindow w;
    // These are the values of a window without a file. A file that exists but lacks the keys gives
    // others, such as 38400 baud and timestamps on; see loadAppliesKeys_data().
    QCOMPARE(part<QComboBox>(w, "cmbBaudRate")->currentText(), QStringLiteral("9600"));
    QVERIFY(!w.logSink().timestamps());
    QVERIFY(part<QRadioButton>(w, "rdoHEX")->isChecked());
    QCOMPARE(part<QSpinBox>(w, "spnPeriod")->value(), 1000);
}

void TestSettings::saveMatchesTheExampleByteForByte()
{
    MainWindow w;
    // Only what differs from a first start is set here; the example's other elements must come
    // from the window's own initial values.
    part<Combo>(w, "cmbPort")->setCurrentText(QStringLiteral("/dev/ttyUSB0"));
    part<QComboBox>(w, "cmbBaudRate")->setCurrentText(QStringLiteral("115200"));
    w.setTimestampEnabled(true);
    part<QTextEdit>(w, "txtEdtInput")->setPlainText(QStringLiteral("31 32 FF"));
    w.saveSettings();
    QFile file(settingsFolder() + QStringLiteral("/Kolvane.xml"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), EXAMPLE);
}

// A file an earlier Kolvane wrote comes back as it was, the keys added since left out of it; only the
// port, which this machine does not have, is not selected.
void TestSettings::exampleLoadsAndSavesUnchanged()
{
    writeSettings(EXAMPLE);
    {
        MainWindow w;
        // Nothing is touched between loading and saving, so a difference in the file comes from
        // one of these two steps.
        w.saveSettings();
    }
    // replace() edits in place, so it works on a copy of the constant.
    QCOMPARE(savedSettings(), QByteArray(EXAMPLE).replace("<port>/dev/ttyUSB0</port>", "<port></port>"));
}

void TestSettings::roundTripOfAwkwardSendText()
{
    // Markup that must not turn into elements, an entity written out that must not shrink to "&",
    // characters of two and three UTF-8 bytes, line feeds and a tab.
    const QString text = QStringLiteral("<tag attr=\"x\">&amp;\n\u00e9\u20ac\nline\ttab");
    {
        MainWindow w;
        part<QTextEdit>(w, "txtEdtInput")->setPlainText(text);
        // A first start has rdoHEX on, so finding rdoASC in the second window shows that it was
        // read from the file.
        part<QRadioButton>(w, "rdoASC")->setChecked(true);
        part<QAction>(w, "actionAscii")->setChecked(true);
        w.saveSettings();
    }
    MainWindow again;
    QCOMPARE(part<QTextEdit>(again, "txtEdtInput")->toPlainText(), text);
    QVERIFY(part<QRadioButton>(again, "rdoASC")->isChecked());
    QCOMPARE(again.logSink().viewMode(), int(VIEWMODE_ASCII));
}

// The View entries stand for their modes whatever they are labelled: a renamed entry keeps its mode and
// the file keeps its text.
void TestSettings::viewEntryLabelIsNotStored()
{
    {
        MainWindow w;
        part<QAction>(w, "actionAscii")->setText(QStringLiteral("Text (lowercase)"));
        part<QAction>(w, "actionHex_lowercase")->setText(QStringLiteral("Small hex digits"));
        // Ascii is chosen first so that the step to lowercase hex is a real change, and the mode
        // is read after both.
        part<QAction>(w, "actionAscii")->trigger();
        QCOMPARE(w.logSink().viewMode(), int(VIEWMODE_ASCII));
        part<QAction>(w, "actionHex_lowercase")->trigger();
        QCOMPARE(w.logSink().viewMode(), int(VIEWMODE_HEX_LOWERCASE));
        w.saveSettings();
    }
    // The line feeds and the four blanks are part of the match: they pin the element to its own
    // line and to its depth in the file.
    QVERIFY(savedSettings().contains("\n    <ViewMode>hex(lowercase)</ViewMode>\n"));
    MainWindow again;
    QCOMPARE(again.logSink().viewMode(), int(VIEWMODE_HEX_LOWERCASE));
    QVERIFY(part<QAction>(again, "actionHex_lowercase")->isChecked());
}

void TestSettings::sendTextAtTheLimitRoundTrips()
{
    // Exactly at the limit a text still counts as short enough: no balloon when it is set, and
    // none when it is loaded.
    const QString text = longSendText(SEND_TEXT_STORED_MAX);
    {
        MainWindow w;
        part<QTextEdit>(w, "txtEdtInput")->setPlainText(text);
        QVERIFY(balloonTexts().isEmpty());
        w.saveSettings();
    }
    MainWindow again;
    QCOMPARE(part<QTextEdit>(again, "txtEdtInput")->toPlainText(), text);
    QVERIFY(balloonTexts().isEmpty());
}

// A text that grows past the limit is told once, as it happens; at close it is left out, and every other
// setting is saved and loads again.
void TestSettings::longerSendTextIsLeftOutOnce()
{
    const QString text = longSendText(SEND_TEXT_STORED_MAX);
    {
        MainWindow w;
        // The settings from here to the period are all moved off their first-start values, so that
        // the second window can show them only by having loaded them.
        part<QComboBox>(w, "cmbBaudRate")->setCurrentText(QStringLiteral("57600"));
        part<QComboBox>(w, "cmbDataBits")->setCurrentText(QStringLiteral("7"));
        part<QCheckBox>(w, "chkRTSCTS")->setChecked(true);
        part<QAction>(w, "actionHex_lowercase")->setChecked(true);
        w.setTimestampEnabled(true);
        part<QRadioButton>(w, "rdoASC")->setChecked(true);
        part<QSpinBox>(w, "spnPeriod")->setValue(250);
        part<QTextEdit>(w, "txtEdtInput")->setPlainText(text);
        QVERIFY(balloonTexts().isEmpty());
        // The cursor goes to the end and one character is typed there, which takes a text exactly
        // at the limit one past it.
        part<QTextEdit>(w, "txtEdtInput")->moveCursor(QTextCursor::End);
        part<QTextEdit>(w, "txtEdtInput")->insertPlainText(QStringLiteral("x"));
        QCOMPARE(balloonTexts().value(0), QStringLiteral("Send text too long"));
        QVERIFY(balloonTexts().value(1).contains(QStringLiteral("2,000,000")));
        // With the first balloon gone, the empty balloonTexts() after the save shows that neither
        // the further growth nor the save raised a second one.
        BalloonTip::hideBalloon();
        // Written whole, the text would now be more than the reader takes.
        part<QTextEdit>(w, "txtEdtInput")->insertPlainText(text);
        part<Combo>(w, "cmbPort")->setCurrentText(QStringLiteral("/dev/ttyKV9"));
        w.saveSettings();
        QVERIFY(balloonTexts().isEmpty());
    }
    const QByteArray saved = savedSettings();
    // A text of this length would make the file far larger than 4096 bytes, so the size alone
    // shows that it was left out.
    QVERIFY(saved.size() < 4096);
    // The port is checked in the file and not in the second window, which does not select a port
    // that the machine lacks.
    QCOMPARE(parseSettingsDocument(saved).port, QStringLiteral("/dev/ttyKV9"));
    MainWindow again;
    QVERIFY(part<QTextEdit>(again, "txtEdtInput")->toPlainText().isEmpty());
    QCOMPARE(part<QComboBox>(again, "cmbBaudRate")->currentText(), QStringLiteral("57600"));
    QCOMPARE(part<QComboBox>(again, "cmbDataBits")->currentText(), QStringLiteral("7"));
    QVERIFY(part<QCheckBox>(again, "chkRTSCTS")->isChecked());
    QCOMPARE(again.logSink().viewMode(), int(VIEWMODE_HEX_LOWERCASE));
    QVERIFY(again.logSink().timestamps());
    QVERIFY(part<QRadioButton>(again, "rdoASC")->isChecked());
    QCOMPARE(part<QSpinBox>(again, "spnPeriod")->value(), 250);
    QVERIFY(balloonTexts().isEmpty());
}

void TestSettings::loadAppliesKeys_data()
{
    // The first column is the whole file; the others are what the window must show after loading
    // it.
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("baud");
    QTest::addColumn<QString>("databits");
    QTest::addColumn<bool>("rtscts");
    QTest::addColumn<int>("viewMode");
    QTest::addColumn<bool>("timestamp");
    QTest::addColumn<bool>("hex");
    QTest::addColumn<int>("period");
    QTest::addColumn<QString>("send");

    // A file without the keys is not a first start: the rate becomes 38400, timestamps go on and
    // sending as hex goes off.
    QTest::newRow("missing keys take their odd defaults")
        << document("", "") << "38400"
        << "8" << false << int(VIEWMODE_HEX_UPPERCASE) << true << false << 1000 << "";
    // An empty element is not a missing one. The empty rate leaves the window at 9600, the empty
    // switch for timestamps reads as off, and the empty SendAsHex and LoopTime leave their
    // controls as they were, at hex and 1000.
    QTest::newRow("empty elements")
        << document(
               "<baudrate></baudrate><databits></databits>",
               "<ViewMode></ViewMode><Timestamp></Timestamp><SendAsHex></SendAsHex><LoopTime></LoopTime>",
               "<Value></Value>")
        << "9600"
        << "8" << false << int(VIEWMODE_HEX_UPPERCASE) << false << true << 1000 << "";
    // 9 data bits are not offered, so 8 stays. "ON" is not "on" and reads as off. "ASCII" and
    // "yes" name no value, so the view and the hex choice stay. The period of 5 is raised to 10,
    // the lowest the control takes.
    QTest::newRow("odd values")
        << document("<baudrate>57600</baudrate><databits>9</databits><rtscts>ON</rtscts>",
                    "<ViewMode>ASCII</ViewMode><Timestamp>off</Timestamp><SendAsHex>yes</SendAsHex>"
                    "<LoopTime>5</LoopTime>")
        << "57600"
        << "8" << false << int(VIEWMODE_HEX_UPPERCASE) << false << true << 10 << "";
    // The blanks around the number are ignored, and 2000000 is cut to 999999, the highest period
    // the control takes.
    QTest::newRow("every key set")
        << document(
               "<port>/dev/ttyX</port><baudrate>4800</baudrate><databits>7</databits><rtscts>on</rtscts>",
               "<ViewMode>hex(lowercase)</ViewMode><Timestamp>on</Timestamp><SendAsHex>off</SendAsHex>"
               "<LoopTime> 2000000 </LoopTime>",
               "<Value>a\nb</Value>")
        << "4800"
        << "7" << true << int(VIEWMODE_HEX_LOWERCASE) << true << false << 999999 << "a\nb";
    // "12ms" is not read as 12: the text as a whole must be a number, or the period stays at 1000.
    QTest::newRow("loop time not a number keeps the period")
        << document("", "<LoopTime>12ms</LoopTime>") << "38400"
        << "8" << false << int(VIEWMODE_HEX_UPPERCASE) << true << false << 1000 << "";
}

void TestSettings::loadAppliesKeys()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, baud);
    QFETCH(QString, databits);
    QFETCH(bool, rtscts);
    QFETCH(int, viewMode);
    QFETCH(bool, timestamp);
    QFETCH(bool, hex);
    QFETCH(int, period);
    QFETCH(QString, send);
    writeSettings(file);
    MainWindow w;
    QCOMPARE(part<QComboBox>(w, "cmbBaudRate")->currentText(), baud);
    QCOMPARE(w.link().port().baudRate(), baud.toInt()); // the change handlers ran
    QCOMPARE(part<QComboBox>(w, "cmbDataBits")->currentText(), databits);
    QCOMPARE(w.link().port().dataBits(), databits.toInt());
    QCOMPARE(part<QCheckBox>(w, "chkRTSCTS")->isChecked(), rtscts);
    QCOMPARE(w.link().port().rtsCts(), rtscts);
    QCOMPARE(w.logSink().viewMode(), viewMode);
    QCOMPARE(w.logSink().timestamps(), timestamp);
    QCOMPARE(part<QRadioButton>(w, "rdoHEX")->isChecked(), hex);
    QCOMPARE(part<QSpinBox>(w, "spnPeriod")->value(), period);
    QCOMPARE(part<QTextEdit>(w, "txtEdtInput")->toPlainText(), send);
}

void TestSettings::hostileFileAppliesNothing_data()
{
    QTest::addColumn<QByteArray>("file");
    // Expanded, &b; would stand for &a; four times, 16 characters in all.
    QTest::newRow("entity expansion") << QByteArray(
        "<?xml version=\"1.0\"?><!DOCTYPE k [<!ENTITY a \"aaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>"
        "<Kolvane><GUISettings><PortConfig><baudrate>&b;</baudrate></PortConfig></GUISettings></Kolvane>");
    // If it were followed, the entity would bring another file's text into the send text.
    QTest::newRow("external entity") << QByteArray(
        "<?xml version=\"1.0\"?><!DOCTYPE k [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
        "<Kolvane><Contents><Send><Value>&x;</Value></Send></Contents></Kolvane>");
    QTest::newRow("not well-formed") << QByteArray("<Kolvane><GUISettings>");
    // The byte FF does not occur in UTF-8, so one such byte makes the whole file unreadable, the
    // good elements around it included.
    QTest::newRow("not UTF-8") << QByteArray(
        "<?xml version=\"1.0\"?><Kolvane><Contents><Send><Value>\xFF</Value>"
        "</Send></Contents></Kolvane>");
}

void TestSettings::hostileFileAppliesNothing()
{
    QFETCH(QByteArray, file);
    writeSettings(file);
    MainWindow w;
    // 9600 baud and timestamps off are a first start's values. If the file had been taken as one
    // with missing keys, they would be 38400 and on.
    QCOMPARE(part<QComboBox>(w, "cmbBaudRate")->currentText(), QStringLiteral("9600"));
    QVERIFY(!w.logSink().timestamps());
    QVERIFY(part<QTextEdit>(w, "txtEdtInput")->toPlainText().isEmpty());
}

void TestSettings::hexAsciiViewSavedAndLoaded()
{
    {
        MainWindow w;
        part<QAction>(w, "actionHEX_ASCII")->trigger();
        w.saveSettings();
    }
    QVERIFY(savedSettings().contains("\n    <ViewMode>HEX+ASCII</ViewMode>\n"));
    MainWindow again;
    QCOMPARE(again.logSink().viewMode(), int(VIEWMODE_HEX_ASCII));
    QVERIFY(part<QAction>(again, "actionHEX_ASCII")->isChecked());
    // The first entry must also have gone off: the view entries exclude each other.
    QVERIFY(!part<QAction>(again, "actionHEX_UPPERCASE")->isChecked());
}

void TestSettings::lineEndingSavedAndLoaded_data()
{
    QTest::addColumn<QByteArray>("element"); // in GUISettings
    QTest::addColumn<QString>("selected");
    // The empty bytes leave the element out of the file altogether.
    QTest::newRow("missing is none") << QByteArray() << "None";
    QTest::newRow("CRLF") << QByteArray("<LineEnding>CRLF</LineEnding>") << "CRLF";
    QTest::newRow("CR") << QByteArray("<LineEnding>CR</LineEnding>") << "CR";
    // The name must match in case too, so "Lf" selects nothing and the combo stays at None.
    QTest::newRow("unknown leaves none") << QByteArray("<LineEnding>Lf</LineEnding>") << "None";
}

void TestSettings::lineEndingSavedAndLoaded()
{
    QFETCH(QByteArray, element);
    QFETCH(QString, selected);
    writeSettings(document("", element));
    {
        MainWindow w;
        QCOMPARE(part<QComboBox>(w, "cmbLineEnding")->currentText(), selected);
        // The window saves what it has just loaded, so one row covers loading, saving and loading
        // again.
        w.saveSettings();
    }
    const QByteArray saved = savedSettings();
    // None is the default and is left out of the file. Another choice is written directly after
    // LoopTime, where the longer match expects it.
    if (selected == QLatin1String("None"))
        QVERIFY2(!saved.contains("LineEnding"), saved.constData());
    else
        QVERIFY2(saved.contains("</LoopTime>\n    <LineEnding>" + selected.toLatin1() + "</LineEnding>\n"),
                 saved.constData());
    MainWindow again;
    QCOMPARE(part<QComboBox>(again, "cmbLineEnding")->currentText(), selected);
    // The combo's entries stand in the order of the line ending values, so an index and a value
    // must be the same number.
    QCOMPARE(int(again.sendPane().lineEnding()), part<QComboBox>(again, "cmbLineEnding")->currentIndex());
}

void TestSettings::enterSendsSavedAndLoaded()
{
    {
        MainWindow w;
        part<QAction>(w, "actionEnter_sends")->setChecked(true);
        w.saveSettings();
    }
    const QByteArray saved = savedSettings();
    // The line ending is at its default and so not written, which is why EnterSends follows
    // LoopTime directly.
    QVERIFY2(saved.contains("</LoopTime>\n    <EnterSends>on</EnterSends>\n"), saved.constData());
    MainWindow again;
    QVERIFY(part<QAction>(again, "actionEnter_sends")->isChecked());
    // The menu entry and the pane that acts on it are checked apart, as a checked entry alone
    // would not show that the setting took effect.
    QVERIFY(again.sendPane().enterSends());
}

QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
