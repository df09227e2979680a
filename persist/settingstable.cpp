// persist/settingstable.cpp — the keys of Kolvane.xml and the kinds of value they hold.
#include "persist/settingstable.h"

#include <climits>
#include <cmath>

namespace
{

// A kind of value: parse takes any text (what a hand-edited file may hold), and parse(print(v)) is v.
struct AsText {
    // Nothing is trimmed or checked, so blanks and line breaks in a stored send text come back as
    // they were.
    static QString parse(const QString &text) { return text; }
    static QString print(const QString &value) { return value; }
};

// Two states, matched exactly: "On", " on" and an empty element all read as false. A key that is
// absent altogether is different, since parseSettingsDocument hands in the row's default text, so
// a missing Timestamp arrives here as "on".
struct AsOnOff {
    static bool parse(const QString &text) { return text == QLatin1String("on"); }
    static QString print(bool value) { return value ? QStringLiteral("on") : QStringLiteral("off"); }
};

// Three states, for fields where an unreadable text must not pass for "off". loadSettings skips a
// field left unset, so the control keeps the state it has.
struct AsOnOrOff {
    static std::optional<bool> parse(const QString &text)
    {
        if (text == QLatin1String("on"))
            return true;
        if (text == QLatin1String("off"))
            return false;
        return std::nullopt;
    }
    // Unset prints as empty text, which parse reads as unset again. For dtr, whose default prints
    // as "on", that empty text differs from the default, so the element is written, but empty.
    static QString print(std::optional<bool> value) { return value ? AsOnOff::print(*value) : QString(); }
};

// An optionally signed decimal integer, blanks around it allowed; past the range of int it stops at
// the nearest end, which the control's own range then narrows.
struct AsInteger {
    static std::optional<int> parse(const QString &text)
    {
        bool ok = false;
        // Read as 64 bits first, so a number too big for int can still be clamped: "3000000000"
        // parses and becomes 2147483647 below. Text that does not fit 64 bits fails like any
        // non-number and gives no value.
        const qlonglong number = text.trimmed().toLongLong(&ok);
        if (!ok)
            return std::nullopt;
        return static_cast<int>(qBound(qlonglong(INT_MIN), number, qlonglong(INT_MAX)));
    }
    static QString print(std::optional<int> value) { return value ? QString::number(*value) : QString(); }
};

// An unknown name gives no value, and loadSettings then does not call setViewMode at all; a
// missing key takes the row's default instead.
struct AsViewMode {
    static std::optional<ViewMode> parse(const QString &text) { return viewModeFromName(text); }
    static QString print(std::optional<ViewMode> value) { return value ? viewModeName(*value) : QString(); }
};

struct AsLineEnding {
    static std::optional<LineEnding> parse(const QString &text) { return lineEndingFromName(text); }
    static QString print(std::optional<LineEnding> value)
    {
        return value ? lineEndingName(*value) : QString();
    }
};

// The ASCII names of the two codes, as the line endings are named.
struct AsBackspace {
    static BackspaceCode parse(const QString &text)
    {
        // Case matters, and any text but "BS" reads as Del, the same code the row gives for a
        // missing key.
        return text == QLatin1String("BS") ? BackspaceCode::Bs : BackspaceCode::Del;
    }
    static QString print(BackspaceCode value)
    {
        return value == BackspaceCode::Bs ? QStringLiteral("BS") : QStringLiteral("DEL");
    }
};

// "raw" for the received bytes; any other text is the log's text.
struct AsLogFileFormat {
    static LogFileFormat parse(const QString &text)
    {
        return text == QLatin1String("raw") ? LogFileFormat::Raw : LogFileFormat::Text;
    }
    static QString print(LogFileFormat value)
    {
        return value == LogFileFormat::Raw ? QStringLiteral("raw") : QStringLiteral("text");
    }
};

struct AsFraming {
    static Framing parse(const QString &text)
    {
        // An unknown text falls back to Bursts, which is also the row's default, so a misspelt key
        // acts like a missing one.
        return text == QLatin1String("lines") ? Framing::Lines : Framing::Bursts;
    }
    static QString print(Framing value)
    {
        return value == Framing::Lines ? QStringLiteral("lines") : QStringLiteral("bursts");
    }
};

struct AsTimestampFormat {
    static TimestampFormat parse(const QString &text)
    {
        if (text == QLatin1String("delta"))
            return TimestampFormat::Delta;
        // Whatever is neither "delta" nor "both" ends as Time, an empty element included.
        return text == QLatin1String("both") ? TimestampFormat::Both : TimestampFormat::Time;
    }
    static QString print(TimestampFormat value)
    {
        switch (value) {
        case TimestampFormat::Delta:
            return QStringLiteral("delta");
        case TimestampFormat::Both:
            return QStringLiteral("both");
        case TimestampFormat::Time:
            // Time leaves the switch for the return below, which also serves a value outside the
            // enumerators.
            break;
        }
        return QStringLiteral("time");
    }
};
// The plot's x axis and the unit of its window, by name.
struct AsXAxis {
    // parse returns an optional though print takes a plain value: the plot fields are not optional
    // themselves, and plotOption stores a result only when there is one.
    static std::optional<PlotXAxis> parse(const QString &text)
    {
        if (text == QLatin1String("index"))
            return PlotXAxis::Index;
        if (text == QLatin1String("time"))
            return PlotXAxis::Time;
        return std::nullopt;
    }
    static QString print(PlotXAxis value)
    {
        return value == PlotXAxis::Time ? QStringLiteral("time") : QStringLiteral("index");
    }
};
struct AsWindowUnit {
    static std::optional<PlotWindowUnit> parse(const QString &text)
    {
        if (text == QLatin1String("seconds"))
            return PlotWindowUnit::Seconds;
        if (text == QLatin1String("points"))
            return PlotWindowUnit::Points;
        return std::nullopt;
    }
    static QString print(PlotWindowUnit value)
    {
        return value == PlotWindowUnit::Points ? QStringLiteral("points") : QStringLiteral("seconds");
    }
};
// A finite number in the C locale's form, blanks around it allowed.
struct AsNumber {
    static std::optional<double> parse(const QString &text)
    {
        bool ok = false;
        const double number = text.trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(number))
            return std::nullopt;
        return number;
    }
    // Fifteen significant digits are what a double carries faithfully from decimal text and back,
    // so 0.1 is written as "0.1" and not as "0.10000000000000001".
    static QString print(double value) { return QString::number(value, 'g', 15); }
};

// Declared without a body: only a pointer to a SettingsValues member matches the specialization
// below, and any other Field in row or option fails to compile.
template <typename Member> struct FieldOf;
template <typename T> struct FieldOf<T SettingsValues::*> {
    using type = T;
};

// The row of a field: its kind checks at compile time that parse gives what the field holds.
template <auto Field, typename Kind>
SettingRow row(const char *path, const typename FieldOf<decltype(Field)>::type &missing,
               bool onlyWhenSet = false)
{
    // The default is kept as printed text, so a missing key goes through the same parse as a
    // present one. With onlyWhenSet, buildSettingsDocument leaves out a row whose text equals that
    // default: dtr set to true prints "on", is not written, and reads back as "on".
    return {path, Kind::print(missing),
            [](SettingsValues &values, const QString &text) { values.*Field = Kind::parse(text); },
            [](const SettingsValues &values) { return Kind::print(values.*Field); }, onlyWhenSet};
}

// A field of the Plot panel's options, an option too: a text its kind reads as none leaves the field.
template <auto Field, typename Kind> SettingRow plotOption(const char *path)
{
    // The default comes from a freshly built PlotOptions, so changing an initial value there
    // changes this row too. The closing true is onlyWhenSet.
    return {path, Kind::print(PlotOptions().*Field),
            [](SettingsValues &values, const QString &text) {
                // This tests whether a value was read, not the value itself: "off" for YAuto or
                // "0" for YMin is still stored.
                if (const auto value = Kind::parse(text))
                    values.plot.*Field = *value;
            },
            [](const SettingsValues &values) { return Kind::print(values.plot.*Field); }, true};
}

// An option newer than the file's first layout.
template <auto Field, typename Kind>
SettingRow option(const char *path, const typename FieldOf<decltype(Field)>::type &missing)
{
    return row<Field, Kind>(path, missing, true);
}

} // namespace

// A missing key's default is not the control's start value: 38400 baud, timestamps on and ASCII sending
// here, against 9600, off and HEX when there is no file at all.
const std::vector<SettingRow> &settingRows()
{
    using V = SettingsValues;
    // Built once, at the first call. Paths start below the root element, and rows are written in
    // this order, sharing their parent elements. A renamed path makes existing files lose that
    // setting. Changing the default of an option row also changes what files that left it out
    // mean: a break of 250 is not written, so it would load as the new default.
    static const std::vector<SettingRow> rows = {
        row<&V::port, AsText>("GUISettings/PortConfig/port", QString()),
        row<&V::baudrate, AsText>("GUISettings/PortConfig/baudrate", QStringLiteral("38400")),
        row<&V::databits, AsText>("GUISettings/PortConfig/databits", QStringLiteral("8")),
        row<&V::parity, AsText>("GUISettings/PortConfig/parity", QStringLiteral("None")),
        row<&V::stopbits, AsText>("GUISettings/PortConfig/stopbits", QStringLiteral("1")),
        row<&V::rtscts, AsOnOff>("GUISettings/PortConfig/rtscts", false),
        row<&V::xonxoff, AsOnOff>("GUISettings/PortConfig/xonxoff", false),
        option<&V::dtr, AsOnOrOff>("GUISettings/PortConfig/dtr", true),
        option<&V::rts, AsOnOrOff>("GUISettings/PortConfig/rts", true),
        option<&V::breakMs, AsInteger>("GUISettings/PortConfig/break", 250),
        option<&V::remotePorts, AsText>("GUISettings/PortConfig/remote", QString()),
        row<&V::viewMode, AsViewMode>("GUISettings/ViewMode", VIEWMODE_HEX_UPPERCASE),
        row<&V::timestamp, AsOnOff>("GUISettings/Timestamp", true),
        row<&V::sendAsHex, AsOnOrOff>("GUISettings/SendAsHex", false),
        row<&V::loopTime, AsInteger>("GUISettings/LoopTime", 1000),
        option<&V::lineEnding, AsLineEnding>("GUISettings/LineEnding", LineEnding::None),
        option<&V::enterSends, AsOnOff>("GUISettings/EnterSends", false),
        option<&V::reconnect, AsOnOff>("GUISettings/Reconnect", false),
        option<&V::logFile, AsText>("GUISettings/LogFile", QString()),
        option<&V::logFileFormat, AsLogFileFormat>("GUISettings/LogFileFormat", LogFileFormat::Text),
        option<&V::terminalLocalEcho, AsOnOff>("GUISettings/TerminalLocalEcho", false),
        option<&V::terminalBackspace, AsBackspace>("GUISettings/TerminalBackspace", BackspaceCode::Del),
        option<&V::framing, AsFraming>("GUISettings/Framing", Framing::Bursts),
        option<&V::timestampFormat, AsTimestampFormat>("GUISettings/TimestampFormat", TimestampFormat::Time),
        plotOption<&PlotOptions::window, AsInteger>("GUISettings/Plot/Window"),
        plotOption<&PlotOptions::windowUnit, AsWindowUnit>("GUISettings/Plot/WindowUnit"),
        plotOption<&PlotOptions::xAxis, AsXAxis>("GUISettings/Plot/XAxis"),
        plotOption<&PlotOptions::yAuto, AsOnOrOff>("GUISettings/Plot/YAuto"),
        plotOption<&PlotOptions::yMin, AsNumber>("GUISettings/Plot/YMin"),
        plotOption<&PlotOptions::yMax, AsNumber>("GUISettings/Plot/YMax"),
        option<&V::zmodemAutoReceive, AsOnOff>("GUISettings/ZmodemAutoReceive", false),
        row<&V::value, AsText>("Contents/Send/Value", QString()),
    };
    return rows;
}

// Each name must contain a word that viewModeFromName looks for, and none that it tests earlier
// for another mode; otherwise a saved mode loads as a different one.
QString viewModeName(ViewMode mode)
{
    switch (mode) {
    case VIEWMODE_ASCII:
        return QStringLiteral("Ascii");
    case VIEWMODE_HEX_LOWERCASE:
        return QStringLiteral("hex(lowercase)");
    case VIEWMODE_HEX_ASCII:
        return QStringLiteral("HEX+ASCII");
    case VIEWMODE_TERMINAL:
        return QStringLiteral("Terminal");
    case VIEWMODE_HEX_UPPERCASE:
        break;
    }
    return QStringLiteral("HEX(UPPERCASE)");
}

// Searches for a case-sensitive part of the text, so "hex (lowercase)" with a blank still loads.
// The first match wins.
std::optional<ViewMode> viewModeFromName(const QString &text)
{
    // "HEX+ASCII" does not match here, because its capitals differ from "Ascii"; a search ignoring
    // case would turn that mode into plain ASCII.
    if (text.contains(QLatin1String("Ascii")))
        return VIEWMODE_ASCII;
    if (text.contains(QLatin1String("lowercase")))
        return VIEWMODE_HEX_LOWERCASE;
    if (text.contains(QLatin1String("UPPERCASE")))
        return VIEWMODE_HEX_UPPERCASE;
    if (text.contains(QLatin1String("HEX+ASCII")))
        return VIEWMODE_HEX_ASCII;
    if (text.contains(QLatin1String("Terminal")))
        return VIEWMODE_TERMINAL;
    return std::nullopt;
}
