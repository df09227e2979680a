// tests/tst_settingsdoc.cpp — Kolvane.xml byte for byte, the reader's lookup rules, and hostile files.
#include "persist/settingsdoc.h"
#include "settingsexample.h"

#include <QElapsedTimer>
#include <QTemporaryFile>
#include <QtTest>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <unistd.h>

// Checks the settings document without a window. buildSettingsDocument() turns SettingsValues into
// bytes, parseSettingsDocument() turns bytes back into values, and readSettingsElements() gives
// the raw texts by element path. Most tests send values or texts through these and compare by
// path, using printed() to write every row of settingRows() as text. Broken, dangerous or
// oversized documents go to the same parser, which must throw a Failure. The declaration here lets
// a SettingsValues stand in a test data column and has to come before the class that uses it so.
Q_DECLARE_METATYPE(SettingsValues)

namespace
{

// The values behind the example file. Fields not set here keep the initial values of
// SettingsValues, and those too must add nothing to the file, or the comparison byte for byte
// fails.
SettingsValues exampleValues()
{
    SettingsValues v;
    v.port = "/dev/ttyUSB0";
    v.baudrate = "115200";
    v.databits = "8";
    v.parity = "None";
    v.stopbits = "1";
    v.rtscts = false;
    v.xonxoff = false;
    v.dtr = true; // the newer keys at their defaults, which leave them out of the file
    v.rts = true;
    v.breakMs = 250;
    v.viewMode = VIEWMODE_HEX_UPPERCASE;
    v.timestamp = true;
    v.sendAsHex = true;
    v.loopTime = 1000;
    v.value = "31 32 FF";
    return v;
}

const char *const ExampleFile = SETTINGS_EXAMPLE;

// Takes the whole element and not just its text, so that a row can pass an empty tag, CDATA,
// nested elements or broken bytes as they are.
QByteArray withValue(const QByteArray &valueElement)
{
    return "<Kolvane><Contents><Send>" + valueElement + "</Send></Contents></Kolvane>";
}

// A document holding one element on `path` with `text`.
QByteArray withElement(const QString &path, const QString &text)
{
    QByteArray inner = text.toUtf8();
    // The element is built from the inside out, so the steps are taken last to first: for "a/b"
    // and "on" the loop makes <b>on</b>, then <a><b>on</b></a>. The text is not escaped, so it
    // must hold no markup.
    const QStringList steps = path.split('/');
    for (auto step = steps.crbegin(); step != steps.crend(); ++step)
        inner = "<" + step->toUtf8() + ">" + inner + "</" + step->toUtf8() + ">";
    return "<Kolvane>" + inner + "</Kolvane>";
}

// Every key's value as written, by path: equal texts are equal values, as no two values print alike.
SettingsRead printed(const SettingsValues &values)
{
    SettingsRead texts;
    // The rows come from the same table that the document code uses, so a key added there turns up
    // in each comparison made with this map.
    for (const SettingRow &row : settingRows())
        texts.insert(row.path, row.print(values));
    return texts;
}

// Whatever a call writes to stderr (fd 2), libxml2's own reports included.
class StderrCapture
{
public:
    StderrCapture()
    {
        // The temporary file has no descriptor to hand over until it is open.
        _file.open();
        // Flushed first, so that text still buffered from before goes to the real stderr and not
        // into the capture.
        std::fflush(stderr);
        // Keeps the real stderr under a second descriptor, which finish() needs to put it back.
        _saved = dup(STDERR_FILENO);
        // Redirecting the descriptor itself, and not a C++ stream, also catches what C code such
        // as libxml2 writes.
        dup2(_file.handle(), STDERR_FILENO);
    }
    // Puts stderr back and returns what was caught. There is no destructor to do this, so a
    // capture must reach finish(), and just once, as the call closes the saved descriptor.
    QByteArray finish()
    {
        // What is still buffered belongs to the capture and must reach the file before descriptor
        // 2 points elsewhere.
        std::fflush(stderr);
        dup2(_saved, STDERR_FILENO);
        close(_saved);
        // The duplicated descriptor shares its position with the file, so the writes have left it
        // at their end; reading has to start from 0.
        _file.seek(0);
        return _file.readAll();
    }

private:
    QTemporaryFile _file;
    int _saved = -1;
};

} // namespace

class TestSettingsDoc : public QObject
{
    Q_OBJECT

private slots:
    void exampleByteForByte();
    void emptyTextIsStartAndEndTag();
    void everyFieldRoundTrips_data();
    void everyFieldRoundTrips();
    void missingKeysTakeTheirDefaults();
    void textsBecomeValues_data();
    void textsBecomeValues();
    void optionWrittenOnlyWhenSet_data();
    void optionWrittenOnlyWhenSet();
    void textEscaping_data();
    void textEscaping();
    void charactersXmlCannotCarryAreLeftOut();
    void lookup_data();
    void lookup();
    void largestSavedTextLoads();
    void longestStoredTextsLoad();
    void refused_data();
    void refused();
    void hugeDocumentRefusedPromptly();
};

void TestSettingsDoc::exampleByteForByte()
{
    // The first line checks the writer alone. The second goes through the reader as well, so a
    // value that the reader drops or changes shows as a difference in the bytes.
    QCOMPARE(buildSettingsDocument(exampleValues()), QByteArray(ExampleFile));
    QCOMPARE(buildSettingsDocument(parseSettingsDocument(ExampleFile)), QByteArray(ExampleFile));
}

void TestSettingsDoc::emptyTextIsStartAndEndTag()
{
    SettingsValues v = exampleValues();
    v.port.clear();
    v.value.clear();
    const QByteArray doc = buildSettingsDocument(v);
    QVERIFY2(doc.contains("\n      <port></port>\n"), doc.constData());
    QVERIFY2(doc.contains("\n      <Value></Value>\n"), doc.constData());
    // Rules out the short form for the whole document, not just for the two elements emptied here.
    QVERIFY(!doc.contains("/>"));
    const SettingsRead read = readSettingsElements(doc);
    // contains() is needed beside the comparison: value() returns a null string for a missing key,
    // and that compares equal to an empty one.
    QVERIFY(read.contains("GUISettings/PortConfig/port"));
    QCOMPARE(read.value("GUISettings/PortConfig/port"), QString(""));
}

// Distinct values in every field catch a value written under the wrong element; the switches take two
// patterns, so no two of them agree in both.
void TestSettingsDoc::everyFieldRoundTrips_data()
{
    QTest::addColumn<SettingsValues>("v");
    // rtscts, xonxoff, ViewMode, Timestamp, SendAsHex, LoopTime, dtr, rts, break, Reconnect,
    // TerminalLocalEcho, TerminalBackspace, LogFileFormat, ZmodemAutoReceive
    QTest::addColumn<QStringList>("switches");
    QTest::addColumn<QStringList>("leftOut"); // newer keys at their defaults
    SettingsValues v;
    v.port = "COM3";
    // The rate is kept as text in the document; whether it is a number is not decided here.
    v.baudrate = "57600x";
    v.databits = "7";
    v.parity = "Mark";
    v.stopbits = "1.5";
    v.value = "hello";
    v.rtscts = true;
    v.xonxoff = false;
    v.viewMode = VIEWMODE_HEX_LOWERCASE;
    v.timestamp = true;
    // An unset switch is written as an empty element, which is why its place in the list below is
    // "".
    v.sendAsHex = std::nullopt;
    // A negative period passes too: the document keeps any int, and the window brings it into
    // range.
    v.loopTime = -5;
    v.dtr = false;
    v.rts = std::nullopt;
    v.breakMs = 1200;
    v.remotePorts = "rfc2217://127.0.0.1:2217 socket://lab:4001";
    v.reconnect = true;
    v.terminalLocalEcho = true;
    v.terminalBackspace = BackspaceCode::Bs;
    v.logFileFormat = LogFileFormat::Raw;
    v.zmodemAutoReceive = true;
    QTest::newRow("one way") << v << QStringList{"on",  "off", "hex(lowercase)", "on", "",   "-5",
                                                 "off", "",    "1200",           "on", "on", "BS",
                                                 "raw", "on"}
                             << QStringList();
    // The rows hold copies of `v`, so it can be changed further for the next row. This one differs
    // from the first in the view mode alone.
    v.viewMode = VIEWMODE_TERMINAL;
    QTest::newRow("the Terminal view") << v << QStringList{"on", "off",  "Terminal", "on", "",   "-5",  "off",
                                                           "",   "1200", "on",       "on", "BS", "raw", "on"}
                                       << QStringList();
    v.rtscts = false;
    v.xonxoff = true;
    v.viewMode = std::nullopt;
    v.sendAsHex = false;
    // The largest int must come through without overflow, as 2147483647.
    v.loopTime = INT_MAX;
    v.dtr = true;
    v.rts = false;
    // An unset break is not a break at its default of 250: it is written as an empty element, and
    // so it is not among the paths left out.
    v.breakMs = std::nullopt;
    v.reconnect = false;
    v.terminalLocalEcho = false;
    v.terminalBackspace = BackspaceCode::Del;
    v.logFileFormat = LogFileFormat::Text;
    v.zmodemAutoReceive = false;
    QTest::newRow("the other way") << v << QStringList{"off", "on", "",    "on",  "off", "2147483647", "on",
                                                       "off", "",   "off", "off", "DEL", "text",       "off"}
                                   << QStringList{
                                          "GUISettings/PortConfig/dtr",    "GUISettings/Reconnect",
                                          "GUISettings/TerminalLocalEcho", "GUISettings/TerminalBackspace",
                                          "GUISettings/LogFileFormat",     "GUISettings/ZmodemAutoReceive"};
}

void TestSettingsDoc::everyFieldRoundTrips()
{
    QFETCH(SettingsValues, v);
    QFETCH(QStringList, switches);
    QFETCH(QStringList, leftOut);
    const QByteArray doc = buildSettingsDocument(v);
    SettingsRead expected;
    expected["GUISettings/PortConfig/port"] = v.port;
    expected["GUISettings/PortConfig/baudrate"] = v.baudrate;
    expected["GUISettings/PortConfig/databits"] = v.databits;
    expected["GUISettings/PortConfig/parity"] = v.parity;
    expected["GUISettings/PortConfig/stopbits"] = v.stopbits;
    // The numbers are places in the `switches` column. Places 0 to 5 are the older keys and 6 to
    // 13 the newer ones, so the order here is not the order of the list.
    expected["GUISettings/PortConfig/rtscts"] = switches[0];
    expected["GUISettings/PortConfig/xonxoff"] = switches[1];
    expected["GUISettings/PortConfig/dtr"] = switches[6];
    expected["GUISettings/PortConfig/rts"] = switches[7];
    expected["GUISettings/PortConfig/break"] = switches[8];
    expected["GUISettings/PortConfig/remote"] = v.remotePorts;
    expected["GUISettings/ViewMode"] = switches[2];
    expected["GUISettings/Timestamp"] = switches[3];
    expected["GUISettings/SendAsHex"] = switches[4];
    expected["GUISettings/LoopTime"] = switches[5];
    expected["GUISettings/Reconnect"] = switches[9];
    expected["GUISettings/TerminalLocalEcho"] = switches[10];
    expected["GUISettings/TerminalBackspace"] = switches[11];
    expected["GUISettings/LogFileFormat"] = switches[12];
    expected["GUISettings/ZmodemAutoReceive"] = switches[13];
    expected["Contents/Send/Value"] = v.value;
    // A newer key at its default has no element, so the reader must not return its path at all.
    // The same goes for the newer keys that no row sets, such as LineEnding, which are missing
    // from `expected` from the start.
    for (const QString &path : leftOut)
        expected.remove(path);
    // The raw texts are compared first: a writer and a reader that agreed on the same wrong
    // element would still pass the round trip on the next line.
    QCOMPARE(readSettingsElements(doc), expected);
    QCOMPARE(printed(parseSettingsDocument(doc)), printed(v));
}

void TestSettingsDoc::missingKeysTakeTheirDefaults()
{
    // Lists every row that printed() gives, so a key added to settingRows() needs its default
    // added here too.
    SettingsRead expected;
    expected["GUISettings/PortConfig/port"] = "";
    expected["GUISettings/PortConfig/baudrate"] = "38400";
    expected["GUISettings/PortConfig/databits"] = "8";
    expected["GUISettings/PortConfig/parity"] = "None";
    expected["GUISettings/PortConfig/stopbits"] = "1";
    expected["GUISettings/PortConfig/rtscts"] = "off";
    expected["GUISettings/PortConfig/xonxoff"] = "off";
    expected["GUISettings/PortConfig/dtr"] = "on";
    expected["GUISettings/PortConfig/rts"] = "on";
    expected["GUISettings/PortConfig/break"] = "250";
    expected["GUISettings/PortConfig/remote"] = "";
    expected["GUISettings/ViewMode"] = "HEX(UPPERCASE)";
    expected["GUISettings/Timestamp"] = "on";
    expected["GUISettings/SendAsHex"] = "off";
    expected["GUISettings/LoopTime"] = "1000";
    expected["GUISettings/LineEnding"] = "none";
    expected["GUISettings/EnterSends"] = "off";
    expected["GUISettings/Reconnect"] = "off";
    expected["GUISettings/LogFile"] = "";
    expected["GUISettings/LogFileFormat"] = "text";
    expected["GUISettings/TerminalLocalEcho"] = "off";
    expected["GUISettings/TerminalBackspace"] = "DEL";
    expected["GUISettings/Framing"] = "bursts";
    expected["GUISettings/TimestampFormat"] = "time";
    expected["GUISettings/Plot/Window"] = "20";
    expected["GUISettings/Plot/WindowUnit"] = "seconds";
    expected["GUISettings/Plot/XAxis"] = "index";
    expected["GUISettings/Plot/YAuto"] = "on";
    expected["GUISettings/Plot/YMin"] = "0";
    expected["GUISettings/Plot/YMax"] = "100";
    expected["GUISettings/ZmodemAutoReceive"] = "off";
    expected["Contents/Send/Value"] = "";
    // A root without children is a valid document in which every key is missing.
    QCOMPARE(printed(parseSettingsDocument("<Kolvane/>")), expected);
}

// What a text found in the file reads as, shown as the value would be written back ("" for none: the
// control is left as it was).
void TestSettingsDoc::textsBecomeValues_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("value");
    // The paths used by several rows get short names; the others are written out in their row.
    const QString rtscts = "GUISettings/PortConfig/rtscts";
    const QString view = "GUISettings/ViewMode";
    const QString hex = "GUISettings/SendAsHex";
    const QString loop = "GUISettings/LoopTime";
    // This kind of switch knows one word: exactly "on" is on, and any other text, the empty one
    // included, is off.
    QTest::newRow("on") << rtscts << "on"
                        << "on";
    QTest::newRow("only exactly on") << rtscts << "ON"
                                     << "off";
    QTest::newRow("empty switch is off") << rtscts << ""
                                         << "off";
    // A view mode is found by a name that occurs somewhere in the text, so "my Ascii view" is
    // enough for Ascii.
    QTest::newRow("each view mode by its name") << view << "Ascii"
                                                << "Ascii";
    QTest::newRow("lower") << view << "hex(lowercase)"
                           << "hex(lowercase)";
    QTest::newRow("upper") << view << "HEX(UPPERCASE)"
                           << "HEX(UPPERCASE)";
    QTest::newRow("a name within a text") << view << "my Ascii view"
                                          << "Ascii";
    // When a text holds several names, the order of the search decides and not their place in the
    // text. The rows pin it: Ascii, lowercase, UPPERCASE, HEX+ASCII, Terminal.
    QTest::newRow("Ascii before lowercase") << view << "lowercase Ascii"
                                            << "Ascii";
    QTest::newRow("lowercase before UPPERCASE") << view << "UPPERCASE lowercase"
                                                << "hex(lowercase)";
    QTest::newRow("case counts") << view << "ASCII"
                                 << "";
    QTest::newRow("hex+ascii") << view << "HEX+ASCII"
                               << "HEX+ASCII";
    // The text holds both names, and UPPERCASE is looked for earlier, so the mode is
    // HEX(UPPERCASE) although HEX+ASCII stands first in the text.
    QTest::newRow("earlier names before HEX+ASCII") << view << "HEX+ASCII(UPPERCASE)"
                                                    << "HEX(UPPERCASE)";
    QTest::newRow("terminal") << view << "Terminal"
                              << "Terminal";
    QTest::newRow("earlier names before Terminal") << view << "Terminal HEX+ASCII"
                                                   << "HEX+ASCII";
    QTest::newRow("terminal, case counts") << view << "terminal"
                                           << "";
    // Unlike rtscts, this switch needs "on" or "off" exactly. Another text gives no value, so a
    // damaged entry does not change how text is sent.
    QTest::newRow("SendAsHex off") << hex << "off"
                                   << "off";
    QTest::newRow("SendAsHex neither") << hex << "yes"
                                       << "";
    QTest::newRow("SendAsHex empty") << hex << ""
                                     << "";
    QTest::newRow("dtr neither") << "GUISettings/PortConfig/dtr"
                                 << "ON"
                                 << "";
    QTest::newRow("break not a whole number") << "GUISettings/PortConfig/break"
                                              << "250ms"
                                              << "";
    // Blanks around the number and a sign are accepted, and no lower limit is applied at this
    // level.
    QTest::newRow("blanks and sign") << loop << " -5 "
                                     << "-5";
    QTest::newRow("plus sign") << loop << "+7"
                               << "7";
    // A number outside int is not refused but stopped at the nearer end, so 99999999999 becomes
    // 2147483647.
    QTest::newRow("past int stops at its end") << loop << "99999999999"
                                               << "2147483647";
    QTest::newRow("below int") << loop << "-99999999999"
                               << "-2147483648";
    // Digits followed by letters are no number at all; the 12 is not picked out.
    QTest::newRow("not a number") << loop << "12ms"
                                  << "";
    QTest::newRow("empty period") << loop << ""
                                  << "";
    const QString ending = "GUISettings/LineEnding";
    // Line endings are matched as whole names with their case, and a text that matches none gives
    // no value.
    QTest::newRow("line ending") << ending << "CRLF"
                                 << "CRLF";
    QTest::newRow("line ending, case counts") << ending << "crlf"
                                              << "";
    QTest::newRow("line ending, empty") << ending << ""
                                        << "";
    const QString backspace = "GUISettings/TerminalBackspace";
    // From here a text that names no value does not leave the control alone but falls back to a
    // default: DEL here, then text, bursts and time in the groups that follow.
    QTest::newRow("Backspace sends BS") << backspace << "BS"
                                        << "BS";
    QTest::newRow("Backspace, case counts") << backspace << "bs"
                                            << "DEL";
    QTest::newRow("Backspace, another text") << backspace << "^H"
                                             << "DEL";
    const QString logFormat = "GUISettings/LogFileFormat";
    QTest::newRow("log file of bytes") << logFormat << "raw"
                                       << "raw";
    QTest::newRow("log file format, case counts") << logFormat << "RAW"
                                                  << "text";
    QTest::newRow("log file format, another text") << logFormat << "bytes"
                                                   << "text";
    QTest::newRow("lines split") << "GUISettings/Framing"
                                 << "lines"
                                 << "lines";
    QTest::newRow("framing, another text") << "GUISettings/Framing"
                                           << "Lines"
                                           << "bursts";
    const QString stamp = "GUISettings/TimestampFormat";
    QTest::newRow("delta time") << stamp << "delta"
                                << "delta";
    QTest::newRow("time and delta") << stamp << "both"
                                    << "both";
    // The text looks like a delta stamp as the log might show one, but it is not one of the names
    // and so gives the default.
    QTest::newRow("timestamp format, another text") << stamp << "+0.103"
                                                    << "time";
    // Read like rtscts: "yes" is off because it is not "on".
    QTest::newRow("local echo, only exactly on") << "GUISettings/TerminalLocalEcho"
                                                 << "yes"
                                                 << "off";
    QTest::newRow("Enter sends, only exactly on") << "GUISettings/EnterSends"
                                                  << "On"
                                                  << "off";
    // The plot's options: a text that names no value leaves the default.
    QTest::newRow("plot window") << "GUISettings/Plot/Window"
                                 << " 300 "
                                 << "300";
    QTest::newRow("plot window, no number") << "GUISettings/Plot/Window"
                                            << "5s"
                                            << "20";
    QTest::newRow("plot window in points") << "GUISettings/Plot/WindowUnit"
                                           << "points"
                                           << "points";
    QTest::newRow("plot window unit, another text") << "GUISettings/Plot/WindowUnit"
                                                    << "Points"
                                                    << "seconds";
    QTest::newRow("plot x by time") << "GUISettings/Plot/XAxis"
                                    << "time"
                                    << "time";
    QTest::newRow("plot x, another text") << "GUISettings/Plot/XAxis"
                                          << "clock"
                                          << "index";
    // "on" and "off" are the two words known here. Another text gives the default "on", where
    // SendAsHex would give no value.
    QTest::newRow("plot y limits") << "GUISettings/Plot/YAuto"
                                   << "off"
                                   << "off";
    QTest::newRow("plot y, neither") << "GUISettings/Plot/YAuto"
                                     << "no"
                                     << "on";
    // The exponent form is read, and the value is written back in plain digits: -2.5e3 becomes
    // -2500.
    QTest::newRow("plot y lowest") << "GUISettings/Plot/YMin"
                                   << "-2.5e3"
                                   << "-2500";
    // The decimal sign is a point whatever the user's locale, so "2,5" is no number and 100 stays.
    QTest::newRow("plot y, C form only") << "GUISettings/Plot/YMax"
                                         << "2,5"
                                         << "100";
    // "inf" would parse as a floating point number but cannot be the end of an axis, so it is
    // refused like a text that is no number.
    QTest::newRow("plot y, finite only") << "GUISettings/Plot/YMax"
                                         << "inf"
                                         << "100";
}

void TestSettingsDoc::textsBecomeValues()
{
    QFETCH(QString, path);
    QFETCH(QString, text);
    QFETCH(QString, value);
    // Parsing and printing in one go shows the value as the text that would be saved; a key
    // without a value prints as "".
    QCOMPARE(printed(parseSettingsDocument(withElement(path, text))).value(path), value);
}

// Keys newer than the file's first layout: at their defaults the example stays as it is byte for byte
// (exampleByteForByte), and a key that differs is one line more, in its place.
void TestSettingsDoc::optionWrittenOnlyWhenSet_data()
{
    QTest::addColumn<QStringList>("texts"); // path=text pairs, set through the rows' parsers
    QTest::addColumn<QByteArray>("after");  // the line the new ones follow
    QTest::addColumn<QByteArray>("lines");
    // The last line of the older keys in each of the two containers. The newer keys are written
    // after it, so the older part of the file stays as it was.
    const QByteArray port = "      <xonxoff>off</xonxoff>\n";
    const QByteArray gui = "    <LoopTime>1000</LoopTime>\n";
    QTest::newRow("DTR off") << QStringList{"GUISettings/PortConfig/dtr=off"} << port
                             << QByteArray("      <dtr>off</dtr>\n");
    QTest::newRow("RTS off") << QStringList{"GUISettings/PortConfig/rts=off"} << port
                             << QByteArray("      <rts>off</rts>\n");
    QTest::newRow("another break") << QStringList{"GUISettings/PortConfig/break=1200"} << port
                                   << QByteArray("      <break>1200</break>\n");
    QTest::newRow("a line ending") << QStringList{"GUISettings/LineEnding=CRLF"} << gui
                                   << QByteArray("    <LineEnding>CRLF</LineEnding>\n");
    // The pairs are given in the opposite order to the lines expected, which shows that the
    // table's order decides and not the order of setting.
    QTest::newRow("Enter sends, after the line ending")
        << QStringList{"GUISettings/EnterSends=on", "GUISettings/LineEnding=CR"} << gui
        << QByteArray("    <LineEnding>CR</LineEnding>\n    <EnterSends>on</EnterSends>\n");
    QTest::newRow("reconnecting") << QStringList{"GUISettings/Reconnect=on"} << gui
                                  << QByteArray("    <Reconnect>on</Reconnect>\n");
    QTest::newRow("a log file") << QStringList{"GUISettings/LogFile=/tmp/rx.log"} << gui
                                << QByteArray("    <LogFile>/tmp/rx.log</LogFile>\n");
    QTest::newRow("a log file of bytes") << QStringList{"GUISettings/LogFileFormat=raw"} << gui
                                         << QByteArray("    <LogFileFormat>raw</LogFileFormat>\n");
    QTest::newRow("terminal local echo") << QStringList{"GUISettings/TerminalLocalEcho=on"} << gui
                                         << QByteArray("    <TerminalLocalEcho>on</TerminalLocalEcho>\n");
    QTest::newRow("terminal Backspace as BS")
        << QStringList{"GUISettings/TerminalBackspace=BS"} << gui
        << QByteArray("    <TerminalBackspace>BS</TerminalBackspace>\n");
    QTest::newRow("lines split, and delta time")
        << QStringList{"GUISettings/TimestampFormat=delta", "GUISettings/Framing=lines"} << gui
        << QByteArray("    <Framing>lines</Framing>\n    <TimestampFormat>delta</TimestampFormat>\n");
    QTest::newRow("ZMODEM received at once") << QStringList{"GUISettings/ZmodemAutoReceive=on"} << gui
                                             << QByteArray("    <ZmodemAutoReceive>on</ZmodemAutoReceive>\n");
    QTest::newRow("the terminal's after the log file, in table order")
        << QStringList{"GUISettings/TerminalBackspace=BS", "GUISettings/TerminalLocalEcho=on",
                       "GUISettings/LogFile=/tmp/rx.log"}
        << gui
        << QByteArray("    <LogFile>/tmp/rx.log</LogFile>\n    <TerminalLocalEcho>on</TerminalLocalEcho>\n"
                      "    <TerminalBackspace>BS</TerminalBackspace>\n");
    // The Plot element appears only when one of its keys is written, and it then holds just those
    // keys: Window, WindowUnit and YMin are at their defaults and stay out.
    QTest::newRow("the plot's, in a container of their own")
        << QStringList{"GUISettings/Plot/YMax=5.25", "GUISettings/Plot/YAuto=off",
                       "GUISettings/Plot/XAxis=time"}
        << gui
        << QByteArray(
               "    <Plot>\n      <XAxis>time</XAxis>\n      <YAuto>off</YAuto>\n      <YMax>5.25</YMax>\n"
               "    </Plot>\n");
    // All three share the container of the older port keys, so no new element is opened around
    // them.
    QTest::newRow("all of one container, in table order")
        << QStringList{"GUISettings/PortConfig/break=10", "GUISettings/PortConfig/rts=off",
                       "GUISettings/PortConfig/dtr=off"}
        << port << QByteArray("      <dtr>off</dtr>\n      <rts>off</rts>\n      <break>10</break>\n");
}

void TestSettingsDoc::optionWrittenOnlyWhenSet()
{
    QFETCH(QStringList, texts);
    QFETCH(QByteArray, after);
    QFETCH(QByteArray, lines);
    SettingsValues v = exampleValues();
    for (const QString &pair : texts) {
        // Splits at the first "=": section 0 is the path, and everything after it is the text, so
        // a text may itself hold an "=".
        const QString path = pair.section('=', 0, 0);
        const auto row = std::find_if(settingRows().begin(), settingRows().end(),
                                      [&](const SettingRow &r) { return path == QLatin1String(r.path); });
        // A path that is not in the table stops the test here, before the end iterator would be
        // used.
        QVERIFY(row != settingRows().end());
        // The row's own parser sets the value, so it is set just as if the text had come from a
        // file.
        row->parse(v, pair.section('=', 1));
    }
    const QByteArray doc = buildSettingsDocument(v);
    QByteArray expected(ExampleFile);
    QVERIFY(expected.contains(after));
    // replace() acts on every occurrence, so the line in `after` must stand only once in the
    // example.
    expected.replace(after, after + lines);
    // The whole document is compared, so an extra or moved line anywhere in it fails as well.
    QCOMPARE(doc, expected);
    QCOMPARE(printed(parseSettingsDocument(doc)), printed(v));
}

void TestSettingsDoc::textEscaping_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("markup characters") << "a & b < c > d" << QByteArray("a &amp; b &lt; c &gt; d");
    // Without escaping, this text would close its own element and read back as "x" in a nested
    // one.
    QTest::newRow("looks like a tag") << "<Value>x</Value>" << QByteArray("&lt;Value&gt;x&lt;/Value&gt;");
    // XML does not allow "]]>" in plain text, so ">" has to be escaped as well as "<" and "&".
    QTest::newRow("CDATA end") << "]]>" << QByteArray("]]&gt;");
    // An XML parser turns a bare carriage return, or one before a line feed, into a line feed.
    // Written as a character reference it survives, while the line feed itself can stay as it is.
    QTest::newRow("carriage return") << "a\rb" << QByteArray("a&#13;b");
    QTest::newRow("CR LF") << "a\r\nb" << QByteArray("a&#13;\nb");
    QTest::newRow("quotes unchanged") << "say \"hi\" 'x'" << QByteArray("say \"hi\" 'x'");
    // White space in the element is part of the text, so the writer may indent around Value but
    // not inside it.
    QTest::newRow("several lines, no indentation added") << "31 32\n  33\n\n"
                                                         << QByteArray("31 32\n  33\n\n");
    QTest::newRow("blanks and tab kept") << "  a\tb  " << QByteArray("  a\tb  ");
    // Characters outside ASCII are written as their UTF-8 bytes, the emoji's surrogate pair
    // included, and not as numeric references.
    QTest::newRow("non-ASCII as UTF-8 bytes")
        << QString::fromUtf8("Grüße → 日本 😀") << QString::fromUtf8("Grüße → 日本 😀").toUtf8();
}

void TestSettingsDoc::textEscaping()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, written);
    SettingsValues v = exampleValues();
    v.value = text;
    const QByteArray doc = buildSettingsDocument(v);
    // The match runs from the opening tag to the end of Send, so it also catches white space added
    // before or after the text.
    QVERIFY2(doc.contains("\n      <Value>" + written + "</Value>\n    </Send>\n"), doc.constData());
    QVERIFY(!doc.contains("&#x"));
    QCOMPARE(parseSettingsDocument(doc).value, text);
}

void TestSettingsDoc::charactersXmlCannotCarryAreLeftOut()
{
    SettingsValues v = exampleValues();
    QString text = "a";
    // Appended as a QChar, because a NUL inside a string literal would end the text there.
    text += QChar(0x0000);
    text += "b";
    text += QChar(0x0001);
    text += QChar(0x001F);
    text += "c";
    text += QChar(0xFFFE);
    text += QChar(0xFFFF);
    // The "d" that follows is no low surrogate, so the pair is broken; the low surrogate after
    // that "d" is alone in the same way.
    text += QChar(0xD800); // unpaired high surrogate
    text += "d";
    text += QChar(0xDC00); // unpaired low surrogate
    // Tab and line feed are control characters too, but XML allows them, so they must stay.
    text += "e\t\n";
    v.value = text;
    // The port goes through the same filter as the send text.
    v.port = QString("tty") + QChar(0x0007);
    const QByteArray doc = buildSettingsDocument(v);
    // One forbidden character left in the document would make the parser refuse all of it, so the
    // settings as a whole depend on the filter.
    const SettingsValues read = parseSettingsDocument(doc);
    QCOMPARE(read.value, QString("abcde\t\n"));
    QCOMPARE(read.port, QString("tty"));
}

void TestSettingsDoc::lookup_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("present");
    QTest::addColumn<QString>("value");
    const QByteArray oneView = "<Kolvane><GUISettings><ViewMode>Ascii</ViewMode></GUISettings></Kolvane>";
    QTest::newRow("present") << oneView << "GUISettings/ViewMode" << true << "Ascii";
    // A missing element or container gives no key at all, while <Value/> gives a key with an empty
    // text. This is what lets missing and empty settings load differently.
    QTest::newRow("missing element") << oneView << "GUISettings/Timestamp" << false << "";
    QTest::newRow("missing container") << oneView << "Contents/Send/Value" << false << "";
    QTest::newRow("empty element") << withValue("<Value/>") << "Contents/Send/Value" << true << "";
    QTest::newRow("blank text kept") << withValue("<Value>  </Value>") << "Contents/Send/Value" << true
                                     << "  ";
    // The name of the root is not checked; paths start below it.
    QTest::newRow("other root name")
        << QByteArray("<Other><GUISettings><Timestamp>off</Timestamp></GUISettings></Other>")
        << "GUISettings/Timestamp" << true << "off";
    // One ViewMode lies directly under the root and the other inside a GUISettings one level too
    // deep. Neither is on the path, so the key is missing: the search does not go looking through
    // the tree.
    QTest::newRow("wrong depth")
        << QByteArray("<Kolvane><ViewMode>Ascii</ViewMode><x><GUISettings><ViewMode>y</ViewMode>"
                      "</GUISettings></x></Kolvane>")
        << "GUISettings/ViewMode" << false << "";
    const QByteArray twoConfigs = "<Kolvane><GUISettings><PortConfig><baudrate>1</baudrate></PortConfig>"
                                  "<PortConfig><port>B</port><baudrate>2</baudrate></PortConfig>"
                                  "</GUISettings></Kolvane>";
    // Both PortConfig elements have a baudrate, and the one that comes first in the file is taken.
    QTest::newRow("first match wins") << twoConfigs << "GUISettings/PortConfig/baudrate" << true << "1";
    // The first PortConfig has no port, but that does not end the search: the second is tried and
    // gives "B".
    QTest::newRow("later container still searched")
        << twoConfigs << "GUISettings/PortConfig/port" << true << "B";
    // The text stops at the first child element, so "def" after it is not part of the value.
    QTest::newRow("text before first child")
        << withValue("<Value>abc<b>x</b>def</Value>") << "Contents/Send/Value" << true << "abc";
    QTest::newRow("child first gives empty")
        << withValue("<Value><b>x</b>def</Value>") << "Contents/Send/Value" << true << "";
    // A comment does not end the text as an element does, and CDATA joins it without being
    // unescaped: "a", "<x>&" and "b" make one value.
    QTest::newRow("CDATA and comment") << withValue("<Value>a<!--c--><![CDATA[<x>&]]>b</Value>")
                                       << "Contents/Send/Value" << true << "a<x>&b";
    // The carriage return given as a reference must arrive as one, as the writer relies on this
    // for texts with CR.
    QTest::newRow("predefined and character references")
        << withValue("<Value>&amp;&lt;&#x41;&#13;&#233;</Value>") << "Contents/Send/Value" << true
        << QString::fromUtf8("&<A\ré");
    // At the very start of the file the three bytes are a mark of the encoding and not part of the
    // document.
    QTest::newRow("UTF-8 byte order mark")
        << "\xEF\xBB\xBF" + oneView << "GUISettings/ViewMode" << true << "Ascii";
    // Inside the document U+FEFF is an ordinary character: a text may start with it.
    QTest::newRow("text starting with U+FEFF")
        << withValue("<Value>\xEF\xBB\xBFx</Value>") << "Contents/Send/Value" << true
        << QChar(0xFEFF) + QString("x");
    QTest::newRow("U+FEFF as a character reference")
        << withValue("<Value>&#xFEFF;</Value>") << "Contents/Send/Value" << true << QString(QChar(0xFEFF));
}

void TestSettingsDoc::lookup()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, key);
    QFETCH(bool, present);
    QFETCH(QString, value);
    const SettingsRead read = readSettingsElements(xml);
    QCOMPARE(read.contains(key), present);
    QCOMPARE(read.value(key), value);
    // A path leaves out the root and holds at least a container and an element, so it has a slash
    // and does not start with the root's name.
    for (auto it = read.cbegin(); it != read.cend(); ++it)
        QVERIFY2(it.key().count('/') >= 1 && !it.key().startsWith("Kolvane"), qPrintable(it.key()));
}

// libxml2 caps one text node at 10 MB unless told otherwise; a send text that size must load again.
void TestSettingsDoc::largestSavedTextLoads()
{
    SettingsValues v = exampleValues();
    // Twelve MiB of a character that takes one byte: past the parser's usual limit for one text,
    // yet below the 16 MiB that the reader accepts for a document.
    v.value = QString(12 * 1024 * 1024, QChar('x'));
    const QByteArray doc = buildSettingsDocument(v);
    QVERIFY(doc.size() < 16 * 1024 * 1024);
    QCOMPARE(parseSettingsDocument(doc).value.size(), v.value.size());
}

// The send text at the writer's limit in the characters written longest, with the port and baud-rate
// edit texts at their longest too: every unit takes at most five bytes, and the reader takes it all.
void TestSettingsDoc::longestStoredTextsLoad()
{
    SettingsValues v = exampleValues();
    // "&" becomes "&amp;" here and the carriage return below becomes "&#13;", five bytes each, the
    // longest form a single unit takes.
    v.port = QString(32767, QChar('&'));
    v.baudrate = QString(32767, QChar('\r'));
    // Five units with 5, 5, 4, 4 and 3 bytes, 21 in all. The next line holds only while the limit
    // divides by five, as the integer division would otherwise leave the text short.
    v.value = QString::fromUtf8("&\r<>€").repeated(SEND_TEXT_STORED_MAX / 5);
    QCOMPARE(v.value.size(), SEND_TEXT_STORED_MAX);
    const QByteArray doc = buildSettingsDocument(v);
    // Five bytes for each unit of the three long texts, and 4096 for the tags and the short
    // values.
    QVERIFY2(doc.size() <= 5LL * (SEND_TEXT_STORED_MAX + 2 * 32767) + 4096, QByteArray::number(doc.size()));
    const SettingsValues read = parseSettingsDocument(doc);
    QCOMPARE(read.value, v.value);
    QCOMPARE(read.port, v.port);
    QCOMPARE(read.baudrate, v.baudrate);
}

void TestSettingsDoc::refused_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("reason");
    const QString doctype = "document type declaration";
    // Ends in "line " because the number that follows differs from row to row.
    const QString malformed = "not well-formed XML: line ";
    // Expanded in full, lol7 would be 8 * 6^6 = 373248 times "lol", more than a million
    // characters. The reason expected is the declaration itself and not the size.
    const QByteArray laughs = "<?xml version=\"1.0\"?>\n"
                              "<!DOCTYPE lolz [\n"
                              " <!ENTITY lol \"lol\">\n"
                              " <!ENTITY lol1 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">\n"
                              " <!ENTITY lol2 \"&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;\">\n"
                              " <!ENTITY lol3 \"&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;\">\n"
                              " <!ENTITY lol4 \"&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;\">\n"
                              " <!ENTITY lol5 \"&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;\">\n"
                              " <!ENTITY lol6 \"&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;\">\n"
                              " <!ENTITY lol7 \"&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;\">\n"
                              "]>\n"
                              "<Kolvane><Contents><Send><Value>&lol7;</Value></Send></Contents></Kolvane>";
    QTest::newRow("billion laughs") << laughs << doctype;
    QTest::newRow("external entity")
        << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
                      "<Kolvane><Contents><Send><Value>&x;</Value></Send></Contents></Kolvane>")
        << doctype;
    // A parameter entity is used inside the declaration, so it would be fetched even if the
    // document's text named no entity.
    QTest::newRow("parameter entity")
        << QByteArray("<!DOCTYPE r [<!ENTITY % p SYSTEM \"file:///etc/passwd\"> %p;]><r/>") << doctype;
    QTest::newRow("external DTD") << QByteArray("<!DOCTYPE r SYSTEM \"file:///etc/passwd\"><r/>") << doctype;
    QTest::newRow("external DTD on the network")
        << QByteArray("<!DOCTYPE r PUBLIC \"-//x//y\" \"http://127.0.0.1:9/x.dtd\"><r/>") << doctype;
    // This declares nothing at all and is still refused: the rule is against any document type, so
    // its contents need not be judged.
    QTest::newRow("plain document type") << QByteArray("<!DOCTYPE Kolvane><Kolvane/>") << doctype;
    // Without a declaration there is nothing to define x, so the reference itself is the error.
    QTest::newRow("undeclared entity") << withValue("<Value>&x;</Value>") << malformed;
    // C3 opens a two-byte sequence, but 28 cannot continue one, and FF does not occur in UTF-8 at
    // all.
    QTest::newRow("invalid UTF-8") << withValue("<Value>a\xC3\x28 \xFF</Value>") << malformed;
    // The three bytes encode U+D800, a surrogate, which UTF-8 does not allow on its own.
    QTest::newRow("encoded surrogate") << withValue("<Value>\xED\xA0\x80</Value>") << malformed;
    QTest::newRow("unclosed element") << QByteArray("<Kolvane><GUISettings></Kolvane>") << malformed;
    QTest::newRow("two roots") << QByteArray("<a/><b/>") << malformed;
    QTest::newRow("text only") << QByteArray("hello") << malformed;
    QTest::newRow("declaration only") << QByteArray("<?xml version=\"1.0\"?>\n") << malformed;
    // The length of 18 counts the NUL; without it the bytes would end there and the row would test
    // an unclosed element.
    QTest::newRow("NUL byte") << withValue(QByteArray("<Value>a\0b</Value>", 18)) << malformed;
    QTest::newRow("empty") << QByteArray() << QString("is empty");
    // Blanks alone would also fail as XML, so getting "too large" shows that the size is checked
    // before the contents are parsed.
    QTest::newRow("one byte over 16 MiB") << QByteArray(16 * 1024 * 1024 + 1, ' ') << QString("too large");
}

// Each refusal is one Failure with its own message, and libxml2 says nothing on stderr.
void TestSettingsDoc::refused()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, reason);
    StderrCapture capture;
    QString message;
    bool thrown = false;
    // Caught by hand, as the message is needed for the checks below.
    try {
        parseSettingsDocument(xml);
    } catch (const Failure &failure) {
        thrown = true;
        message = failure.message();
    }
    // stderr is put back before the first QVERIFY: a failing check returns from the test, and its
    // report would otherwise go into the temporary file.
    const QByteArray printed = capture.finish();
    QVERIFY(thrown);
    QVERIFY2(message.contains(reason), qPrintable(message));
    // The message must be one line, whatever line breaks the parser's own report may hold.
    QVERIFY(!message.contains('\n'));
    QVERIFY2(printed.isEmpty(), printed.constData());
}

void TestSettingsDoc::hugeDocumentRefusedPromptly()
{
    // Built before the timer starts, so that only the refusal is timed and not the copying of 100
    // MiB.
    const QByteArray huge = withValue("<Value>" + QByteArray(100 * 1024 * 1024, 'a') + "</Value>");
    QElapsedTimer timer;
    timer.start();
    QVERIFY_EXCEPTION_THROWN(parseSettingsDocument(huge), Failure);
    // The limit is generous for a check of the size, but parsing the document before refusing it
    // would put the time at risk.
    QVERIFY(timer.elapsed() < 2000);
}

// No widget is used, so a core application is enough and the tests run without a display.
QTEST_GUILESS_MAIN(TestSettingsDoc)
#include "tst_settingsdoc.moc"
