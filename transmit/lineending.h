// transmit/lineending.h — the line ending of text sends: what each line break of a text becomes on the
// wire, and what follows its last line.
#pragma once

#include <QString>

#include <optional>

enum class LineEnding { None, CR, LF, CRLF };

// The text with each line break ("\r\n", a lone "\r" or a lone "\n") sent as the ending, and the ending
// after the last line. None gives the text unchanged, as does an empty text: nothing is sent for it.
QString withLineEnding(const QString &text, LineEnding ending);
// The ending's own characters: "\r", "\n" or "\r\n"; None gives the empty text.
QString lineEndingText(LineEnding ending);
// The settings file's words: "none", "CR", "LF", "CRLF".
QString lineEndingName(LineEnding ending);
// Exactly one of those words; any other text names no ending.
std::optional<LineEnding> lineEndingFromName(const QString &text);
