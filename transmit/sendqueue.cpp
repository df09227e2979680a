// transmit/sendqueue.cpp — the sends not yet done: each started when its turn comes, its echo, its
// progress and how it ended reported in the order the bytes go out.
#include "transmit/sendqueue.h"

#include "persist/failure.h"
#include "transmit/sendwriter.h"

#include <QLocale>
#include <QTimer>

#include <utility>

namespace
{

// The line that follows the echo of a send cut short, e.g. "… (cancelled after 81,920 of 200,000 bytes)".
QString cutShortText(bool cancelled, qint64 sent, qint64 total)
{
    const QLocale numbers(QLocale::English);
    return QStringLiteral("\u2026 (%1 after %2 of %3 bytes)")
        .arg(cancelled ? QStringLiteral("cancelled") : QStringLiteral("failed"), numbers.toString(sent),
             numbers.toString(total));
}

} // namespace

SendQueue::SendQueue(SendWriter &writer, QObject *parent) : QObject(parent), _writer(writer)
{
    connect(&writer, &SendWriter::started, this, &SendQueue::onStarted);
    connect(&writer, &SendWriter::progress, this, &SendQueue::onProgress);
    connect(&writer, &SendWriter::finished, this, &SendQueue::onFinished);
}

bool SendQueue::writing() const
{
    return _writer.busy();
}

void SendQueue::add(PendingSend send)
{
    Entry entry{std::move(send), _origin};
    if (_sends.isEmpty())
        start(std::move(entry));
    else
        _sends.append(std::move(entry));
}

// The rest of what does not go out at once is reported piece by piece as the writer writes it. A file
// is echoed once the writer has it ready, and its "N bytes sent" follows when it ends.
void SendQueue::start(Entry entry)
{
    entry.id = ++_lastId;
    if (entry.send.file) {
        _writer.sendFile(entry.id, std::move(entry.send.file));
        _sends.prepend(entry);
        return;
    }
    if (!entry.send.echo.isEmpty())
        emit echo(entry.send.echo);
    entry.total = entry.send.bytes.size();
    entry.sent = _writer.send(entry.id, entry.send.bytes);
    emit wentOut(entry.sent);
    if (entry.sent == entry.total)
        return;
    entry.send.bytes.clear(); // the writer holds the rest
    _sends.prepend(entry);
    showProgressLater(entry.id);
}

void SendQueue::showProgressLater(quint64 id)
{
    QTimer::singleShot(PROGRESS_DELAY_MS, this, [this, id] {
        if (isCurrent(id))
            emit progressDue(_sends.first().origin, _sends.first().sent, _sends.first().total);
    });
}

void SendQueue::startWaiting()
{
    while (!_sends.isEmpty() && _sends.first().id == 0) {
        Entry next = _sends.takeFirst();
        QWidget *const origin = next.origin;
        try {
            start(std::move(next));
        } catch (const Failure &e) {
            emit failed(e.message(), origin, false);
        }
    }
}

void SendQueue::cancel()
{
    if (!_sends.isEmpty() && _sends.first().id != 0)
        _sends.erase(_sends.begin() + 1, _sends.end());
    else
        _sends.clear();
    _writer.cancel();
}

void SendQueue::onStarted(quint64 id, qint64 total)
{
    if (!isCurrent(id) || _sends.first().total >= 0)
        return; // bytes, echoed when they were handed over
    Entry &entry = _sends.first();
    entry.total = total;
    emit echo(entry.send.echo);
    showProgressLater(id);
}

void SendQueue::onProgress(quint64 id, qint64 bytes)
{
    emit wentOut(bytes);
    if (!isCurrent(id))
        return;
    Entry &entry = _sends.first();
    entry.sent += bytes;
    emit progress(entry.sent, entry.total);
}

void SendQueue::onFinished(quint64 id, bool cancelled, const QString &error, bool fileFailed)
{
    if (!isCurrent(id))
        return;
    const Entry done = _sends.takeFirst();
    emit ended();
    // A file that never got ready has shown nothing, and says nothing more than its failure.
    if (done.total >= 0) {
        if (done.sent < done.total)
            emit echo(cutShortText(cancelled, done.sent, done.total));
        // As when the first bytes fail, a failed file send has no "bytes sent" line; a stopped one has.
        if (done.send.fileNotice && error.isEmpty())
            emit echo(QStringLiteral("%1 bytes sent").arg(done.sent));
    }
    if (!error.isEmpty())
        emit failed(error, done.origin, fileFailed);
    startWaiting();
}
