// persist/settingsdoc.h — the settings document Kolvane.xml: values to bytes and bytes to values.
#pragma once

#include "persist/failure.h"

#include <QByteArray>
#include <QMap>
#include <QString>

// The stored texts, as the controls give them.
struct SettingsValues {
    QString port;
    QString baudrate;
    QString databits;
    QString parity;
    QString stopbits;
    QString rtscts;    // "on" / "off"
    QString xonxoff;   // "on" / "off"
    QString viewMode;  // "Ascii", "hex(lowercase)", "HEX(UPPERCASE)"
    QString timestamp; // "on" / "off"
    QString sendAsHex; // "on" / "off"
    QString loopTime;  // decimal milliseconds
    QString value;     // the send text
};

// The whole file: declaration line, two-blank indentation, <port></port> for empty text, escaping of
// & < > and CR, UTF-8, LF line ends. Characters XML 1.0 cannot carry are left out.
QByteArray buildSettingsDocument(const SettingsValues &values);

// What a document holds, keyed by path below the root ("GUISettings/PortConfig/port", ...,
// "Contents/Send/Value"). A key is present when its element is; its value is the element's own
// text before any child element (empty when it has none).
using SettingsRead = QMap<QString, QString>;

// The largest settings document the reader takes; a file over it is refused before it is read.
const int SETTINGS_DOCUMENT_LIMIT = 16 * 1024 * 1024;

// The longest send text (in UTF-16 units) the settings file keeps; a longer one is left out, so
// whatever is written loads again. Written, one unit takes at most five bytes ("&amp;", "&#13;"),
// and the port and baud-rate texts are edit texts of at most 32767 units each.
const int SEND_TEXT_STORED_MAX = 2000000;
static_assert(5LL * (SEND_TEXT_STORED_MAX + 2 * 32767) + 4096 < SETTINGS_DOCUMENT_LIMIT,
              "a document holding the longest texts must stay under the reader's limit");

// Parses with a reader that refuses any DTD, entity declaration or external reference and never
// touches the network. Throws Failure with a message on anything that is not a well-formed, plain
// document, and on documents over SETTINGS_DOCUMENT_LIMIT.
SettingsRead parseSettingsDocument(const QByteArray &bytes);
