// log/pane/rxbacklog.h — received chunks on their way to the log pane. The receiver posts one chunk per
// burst; the pane shows all that have arrived in one turn of the event loop, in one edit block, at most
// once a frame, and no more in one turn than it shows in about 8 ms, so painting and input keep theirs.
#pragma once

#include "serial/readerthread.h"

#include <QElapsedTimer>
#include <QVector>

#include <optional>

// Every flush repaints the pane, and a pane repainted at hundreds of frames a second leaves no time to
// show the data: a stream is shown at most once a frame.
const qint64 RX_FRAME_MS = 20;

// How long a chunk waits to be shown, given the milliseconds since the pane last took chunks.
qint64 rxFlushDelayMs(qint64 sinceLastFlushMs);

// The bytes the next flush may take, from the bytes the last one took and how long it lasted: about
// 8 ms of work whatever the view mode and the machine, within 4 KiB and 4 MiB.
qint64 rxFlushBudget(qint64 bytes, qint64 elapsedNs);

class RxBacklog
{
public:
    // Chunks from the front of the backlog, shown together. Valid until the backlog next changes.
    struct Batch {
        const RxChunk *first = nullptr;
        const RxChunk *end = nullptr;
        qint64 bytes = 0;
        bool isEmpty() const { return first == end; }
        int size() const { return int(end - first); }
    };

    // Queues a chunk. Returns the delay in milliseconds after which the pane is to flush, or nothing
    // when a flush is already due. A chunk after a quiet spell is to be shown at once.
    std::optional<qint64> append(const RxChunk &chunk);
    // A flush starts, and none is due any more: the oldest chunks within the budget, at least one
    // unless none waits.
    Batch beginFlush();
    // The flush that took `batch` has shown it: its chunks leave, and the budget follows the time since
    // the flush began. True when chunks still wait: a next flush is then due at once.
    bool endFlush(const Batch &batch);
    // Every waiting chunk, for a line that must come after them.
    Batch all() const;
    // The chunks of `batch`, taken from the front, have been shown.
    void drop(const Batch &batch);
    // Chunks held in memory: those waiting, and shown ones the front has not yet given back.
    int stored() const { return _chunks.size(); }

private:
    QVector<RxChunk> _chunks;
    int _head = 0; // the first chunk not yet shown
    bool _flushDue = false;
    qint64 _budget = 64 * 1024;
    QElapsedTimer _lastFlush; // when the pane last took chunks in a flush
};
