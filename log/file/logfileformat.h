// log/file/logfileformat.h — what the log file holds: the log's text as the pane shows it, or the bytes
// the device sent, exactly, for a capture that replays or decodes byte for byte.
#pragma once

enum class LogFileFormat {
    Text, // every line of the log, stamped as shown, sent data too
    Raw,  // the received bytes alone, nothing added
};
