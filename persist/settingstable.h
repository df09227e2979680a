// persist/settingstable.h — every key of Kolvane.xml in one table: where it lives in the document, what a
// missing key means, and how its text becomes a value and back. The reader and the writer both go through it.
#pragma once

#include "log/file/logfileformat.h"
#include "log/pane/lineframer.h"
#include "log/pane/logtext.h"
#include "plot/plotoptions.h"
#include "terminal/terminalkeys.h"
#include "transmit/lineending.h"

#include <QString>

#include <optional>
#include <vector>

// What the settings file holds, as the controls take it. A field that may be "none" stands for a text
// that names no value: loading it leaves the control as it was, and it is written as the empty text.
struct SettingsValues {
    QString port;            // the port selector's text; empty leaves the selector alone
    QString baudrate;        // the baud-rate selector's text as typed; empty leaves it alone
    QString databits;        // an item of the data-bits selector, by its exact text
    QString parity;          // an item of the parity selector, by its exact text
    QString stopbits;        // an item of the stop-bits selector, by its exact text
    bool rtscts = false;     // only the exact text "on" is on
    bool xonxoff = false;    // likewise
    std::optional<bool> dtr; // DTR and RTS at open: "on" or "off"; any other text is none
    std::optional<bool> rts;
    std::optional<int> breakMs;       // a break's duration; none when the text is no decimal integer
    QString remotePorts;              // the remote ports used before, newest first, space-separated
    std::optional<ViewMode> viewMode; // by viewModeFromName
    bool timestamp = false;           // only the exact text "on" is on
    std::optional<bool> sendAsHex;    // "on" or "off"; any other text is none
    std::optional<int> loopTime;      // milliseconds; none when the text is no decimal integer
    std::optional<LineEnding> lineEnding = LineEnding::None; // by lineEndingFromName
    bool enterSends = false; // Enter in the send text sends it; only "on" is on
    bool reconnect = false;  // reopen a vanished device when it returns; only "on" is on
    QString logFile;         // the file the log is appended to; empty: not logging
    LogFileFormat logFileFormat = LogFileFormat::Text; // "raw": the bytes; any other text: the text
    bool terminalLocalEcho = false; // the Terminal view also shows what its keys send; only "on" is on
    BackspaceCode terminalBackspace = BackspaceCode::Del;    // "BS" sends ^H; any other text DEL
    Framing framing = Framing::Bursts;                       // "lines" splits; any other text is bursts
    TimestampFormat timestampFormat = TimestampFormat::Time; // "delta", "both"; any other text is time
    PlotOptions plot; // the Plot panel's view; a text that names no value leaves its field as it was
    bool zmodemAutoReceive = false; // a device's ZMODEM send is received without asking; only "on" is on
    QString value;                  // the send text
};

// One key of the file.
struct SettingRow {
    const char *path;                                           // below the root, whose name plays no part
    QString missing;                                            // the text a missing element stands for
    void (*parse)(SettingsValues &values, const QString &text); // into the row's field
    QString (*print)(const SettingsValues &values);             // the row's field as written
    // An option added to the file later is written only when it differs from its missing text, so that
    // with the option off the file stays as earlier Kolvane wrote it.
    bool onlyWhenSet = false;
};

// Every key, in document order within each container: the writer nests the elements by their paths and
// keeps this order, so a new key is one more row.
const std::vector<SettingRow> &settingRows();

// The view mode's text in the file: "Ascii", "hex(lowercase)", "HEX(UPPERCASE)", "HEX+ASCII", "Terminal".
// The labels of the View menu are free to change; these texts are not.
QString viewModeName(ViewMode mode);
// Case-sensitive substring tests, first match wins: "Ascii", then "lowercase", then "UPPERCASE", then
// "HEX+ASCII", then "Terminal" (each newer one after the older, so that a text read by earlier Kolvane
// reads the same). A text holding none of them names no mode.
std::optional<ViewMode> viewModeFromName(const QString &text);
