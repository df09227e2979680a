// transmit/filesource.h — what a quick-send row in a file mode sends, read on the writer's thread as it
// goes out, so a file of any size sends in the memory of a few pieces.
#pragma once

#include "transmit/quicksendrows.h"
#include "transmit/sendsource.h"

#include <QString>

#include <memory>

// A HEX text file is parsed whole before its first byte goes out, so it is held whole: a larger one is
// refused.
constexpr qint64 HEX_TEXT_FILE_LIMIT = 16 * 1024 * 1024;

// Opens the file on the calling thread, so one that cannot be sent is refused at once: FileError when it
// cannot be opened (FileReader's words), or is a HEX text file over the limit.
// BinaryFile gives the file's bytes unchanged, up to the size it had when opened. AsciiFile gives its
// text (TextReader) a byte per character, HexFile the pairs of hex digits of its text (string_to_hex);
// both find out first that the whole file decodes, and a file that does not gives nothing (FileError
// from prepare), while a character above U+00FF or a group that is not hexadecimal is the first piece's
// SendError. Any other form checks that the file decodes and gives nothing.
std::unique_ptr<SendSource> openFileSource(const QString &path, QuickSendForm form);
