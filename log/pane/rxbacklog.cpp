// log/pane/rxbacklog.cpp — received chunks on their way to the log pane: when it shows them, and how many.
#include "log/pane/rxbacklog.h"

#include <algorithm>

namespace
{

const qint64 FLUSH_AIM_US = 8000; // with painting, the event loop still turns well within 50 ms
const qint64 BUDGET_MIN = 4096;
const qint64 BUDGET_MAX = 4 * 1024 * 1024;
// Shown chunks stay at the front until they are many and most of what is stored: giving them back
// moves every waiting chunk.
const int FRONT_KEPT = 1024;

} // namespace

qint64 rxFlushDelayMs(qint64 sinceLastFlushMs)
{
    return std::max<qint64>(0, RX_FRAME_MS - sinceLastFlushMs);
}

qint64 rxFlushBudget(qint64 bytes, qint64 elapsedNs)
{
    const qint64 elapsedUs = std::max<qint64>(1, elapsedNs / 1000);
    return qBound<qint64>(BUDGET_MIN, bytes * FLUSH_AIM_US / elapsedUs, BUDGET_MAX);
}

std::optional<qint64> RxBacklog::append(const RxChunk &chunk)
{
    _chunks.append(chunk);
    if (_flushDue)
        return std::nullopt;
    _flushDue = true;
    return rxFlushDelayMs(_lastFlush.isValid() ? _lastFlush.elapsed() : RX_FRAME_MS);
}

RxBacklog::Batch RxBacklog::beginFlush()
{
    _flushDue = false;
    if (_head >= _chunks.size())
        return {};
    _lastFlush.start();
    const RxChunk *first = _chunks.constData() + _head;
    const RxChunk *stored = _chunks.constData() + _chunks.size();
    Batch batch{first, first, 0};
    while (batch.end < stored && (batch.bytes == 0 || batch.bytes < _budget))
        batch.bytes += (batch.end++)->data.size();
    return batch;
}

bool RxBacklog::endFlush(const Batch &batch)
{
    drop(batch);
    _budget = rxFlushBudget(batch.bytes, _lastFlush.nsecsElapsed());
    _flushDue = _head < _chunks.size();
    return _flushDue;
}

RxBacklog::Batch RxBacklog::all() const
{
    Batch batch{_chunks.constData() + _head, _chunks.constData() + _chunks.size(), 0};
    for (const RxChunk *chunk = batch.first; chunk < batch.end; ++chunk)
        batch.bytes += chunk->data.size();
    return batch;
}

void RxBacklog::drop(const Batch &batch)
{
    const int end = _head + batch.size();
    if (end >= _chunks.size()) {
        _chunks.clear();
        _head = 0;
        return;
    }
    _head = end;
    if (_head > FRONT_KEPT && _head * 2 > _chunks.size()) {
        _chunks.erase(_chunks.begin(), _chunks.begin() + _head);
        _head = 0;
    }
}
