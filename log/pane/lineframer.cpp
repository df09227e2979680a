// log/pane/lineframer.cpp — received bytes cut into the device's lines.
#include "log/pane/lineframer.h"

#include <algorithm>
#include <cstring>

namespace
{

// The time of the read that brought the chunk's byte at each offset asked, the offsets in order.
class ReadTimes
{
public:
    explicit ReadTimes(const RxChunk &chunk) : _chunk(chunk), _usec(chunk.tsUsec) {}
    qint64 at(qint64 offset)
    {
        const QVector<RxRead> &reads = _chunk.laterReads;
        for (; _next < reads.size() && reads[_next].offset <= offset; ++_next)
            _usec = reads[_next].tsUsec;
        return _usec;
    }

private:
    const RxChunk &_chunk;
    qint64 _usec;
    int _next = 0;
};

} // namespace

void LineFramer::feed(const RxChunk &chunk, QVector<FramedLine> &out)
{
    const QByteArray &data = chunk.data;
    ReadTimes readTimes(chunk);
    const char *at = data.constData();
    const char *stop = at + data.size();
    if (_afterCr && at < stop && *at == '\n')
        ++at; // the LF of a CR LF that came in two bursts
    _afterCr = false;
    while (at < stop) {
        if (_held.isEmpty()) {
            _heldTs = readTimes.at(at - data.constData());
            _heldContinued = _afterPart;
        }
        const char *lineEnd = _hex ? static_cast<const char *>(std::memchr(at, '\n', size_t(stop - at)))
                                   : std::find_if(at, stop, [](char c) { return c == '\n' || c == '\r'; });
        if (!lineEnd)
            lineEnd = stop;
        const qint64 room = FRAMED_LINE_MAX - _held.size();
        if (lineEnd - at >= room) {
            // A runaway line: its part so far is shown, and the rest goes on from it.
            _held.append(at, int(room));
            at += room;
            out.append(takeHeld());
            continue;
        }
        if (lineEnd == stop) {
            _held.append(at, int(stop - at));
            return;
        }
        if (_hex) {
            end(out, at, lineEnd + 1);
            at = lineEnd + 1;
            continue;
        }
        end(out, at, lineEnd);
        at = lineEnd + 1;
        if (*lineEnd == '\r') {
            if (at == stop)
                _afterCr = true;
            else if (*at == '\n')
                ++at;
        }
    }
}

void LineFramer::end(QVector<FramedLine> &out, const char *from, const char *to)
{
    // The end of a line whose part was shown just before: no empty line of its own.
    const bool partEnds = _afterPart && _held.isEmpty() && from == to;
    _afterPart = false;
    if (partEnds) {
        _held.clear();
        return;
    }
    _held.append(from, int(to - from));
    FramedLine line{_heldTs, std::move(_held), _heldContinued};
    _held = QByteArray();
    out.append(std::move(line));
}

FramedLine LineFramer::takeHeld()
{
    FramedLine line{_heldTs, std::move(_held), _heldContinued};
    _held = QByteArray();
    _afterPart = true;
    return line;
}
