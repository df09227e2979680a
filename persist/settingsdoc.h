// persist/settingsdoc.h — the settings document Kolvane.xml: values to bytes and bytes to values.
#pragma once

#include "persist/failure.h"
#include "persist/settingstable.h"

#include <QByteArray>
#include <QMap>
#include <QString>

// The whole file: declaration line, two-blank indentation, <port></port> for empty text, escaping of
// & < > and CR, UTF-8, LF line ends. Characters XML 1.0 cannot carry are left out.
QByteArray buildSettingsDocument(const SettingsValues &values);

// The texts of a document's settings elements, keyed by their rows' paths. A key is present when its
// element is: the first element in document order on that path. Its text is the element's own text
// before any child element (empty when it has none).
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
SettingsRead readSettingsElements(const QByteArray &bytes);

// The values of a document, each missing key taking its row's default. Throws as readSettingsElements.
SettingsValues parseSettingsDocument(const QByteArray &bytes);
