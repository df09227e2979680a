// log/pane/lineframer.h — received bytes cut into the device's lines instead of its bursts: a line ends
// at LF, CR LF or a lone CR (the hex views: after each 0A byte), and takes the time of the read its
// first byte came in.
#pragma once

#include "serial/readerthread.h"

#include <QByteArray>
#include <QVector>

// How received bytes become the log's lines: a line per burst, or per line the device ends.
enum class Framing { Bursts, Lines };

// A line too long to be the device's own is shown in parts of this size.
const int FRAMED_LINE_MAX = 64 * 1024;

struct FramedLine {
    qint64 tsUsec = -1;     // of the read its first byte came in; -1 while timestamps were off
    QByteArray bytes;       // without its line end, or in the hex views with its 0A
    bool continued = false; // goes on from a part shown before its end came (quiet, or too long)
};

class LineFramer
{
public:
    // The hex views split after each 0A byte, which stays in its line, and leave CR alone.
    void setHexSplit(bool hex) { _hex = hex; }
    // Appends to `out` the lines a burst completes; a line without its end yet is held.
    void feed(const RxChunk &chunk, QVector<FramedLine> &out);
    bool holding() const { return !_held.isEmpty(); }
    // The held part, to be shown as it is: the line has been quiet. What comes after it is marked as
    // going on from it, unless the line's end comes first.
    FramedLine takeHeld();

private:
    void end(QVector<FramedLine> &out, const char *from, const char *to);

    bool _hex = false;
    QByteArray _held;
    qint64 _heldTs = -1;
    bool _heldContinued = false;
    bool _afterPart = false; // a part of the current line was shown without its end
    bool _afterCr = false;   // the last byte was a CR that ended a line: an LF next belongs to it
};
