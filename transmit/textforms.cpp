// transmit/textforms.cpp — the three text forms: hex pairs, plain text, and text with backslash
// escapes, each optionally echoed as a transmit line before it is written; and the byte writer every
// send ends in, which hands the bytes to the writer thread so the window never waits for the device.
#include "app/mainwindow.h"

#include "transmit/payload.h"
#include "transmit/sendwriter.h"
#include "widgets/balloontip.h"
#include "widgets/sendprogress.h"

#include <QLocale>
#include <QTimer>

namespace
{

// A send still going after this long shows its progress.
constexpr int PROGRESS_DELAY_MS = 1000;

// The line that follows the echo of a send cut short, e.g. "… (cancelled after 81,920 of 200,000 bytes)".
QString cutShortText(bool cancelled, qint64 sent, qint64 total)
{
    const QLocale numbers(QLocale::English);
    return QStringLiteral("\u2026 (%1 after %2 of %3 bytes)")
        .arg(cancelled ? QStringLiteral("cancelled") : QStringLiteral("failed"), numbers.toString(sent),
             numbers.toString(total));
}

} // namespace

// A send waits its turn behind the one being written, and is echoed when its turn comes, so the log
// reads as if each had been written whole before the next was asked for.
int MainWindow::transmitBytearray(const QByteArray &bytes, const QString &echo)
{
    if (!_link.isOpen())
        return 0;
    PendingSend send;
    send.bytes = bytes;
    send.echo = echo;
    send.origin = _sendOrigin;
    queueSend(std::move(send));
    return bytes.size();
}

void MainWindow::queueSend(PendingSend send)
{
    if (_sends.isEmpty())
        startSend(std::move(send)); // a failure to write the first bytes is the caller's, as before
    else
        _sends.append(std::move(send));
}

// What goes out at once is counted at once, so a short send is done when this returns; the rest is
// counted piece by piece as the writer reports it. A file is echoed once the writer has it ready, and
// its "N bytes sent" follows when it ends.
void MainWindow::startSend(PendingSend send)
{
    send.id = ++_lastSendId;
    if (send.file) {
        sendWriter->sendFile(send.id, std::move(send.file));
        _sends.prepend(send);
        return;
    }
    if (!send.echo.isEmpty())
        appendOutput(timestamp(), send.echo);
    send.total = send.bytes.size();
    send.sent = sendWriter->send(send.id, send.bytes);
    _logSink.countSent(send.sent);
    updateRxTxCnt();
    if (send.sent == send.total)
        return;
    send.bytes.clear(); // the writer holds the rest
    _sends.prepend(send);
    showProgressLater(send.id);
}

void MainWindow::showProgressLater(quint64 id)
{
    QTimer::singleShot(PROGRESS_DELAY_MS, this, [this, id] {
        if (!_sends.isEmpty() && _sends.first().id == id)
            showSendProgress();
    });
}

void MainWindow::startWaitingSends()
{
    while (!_sends.isEmpty() && _sends.first().id == 0) {
        PendingSend next = _sends.takeFirst();
        try {
            startSend(std::move(next));
        } catch (const Failure &e) {
            KOLVANE_DIAG(e.message());
            if (_is_loop_sending)
                stopLoopSend();
            showSendFailed(e.message());
        }
    }
}

void MainWindow::showSendProgress()
{
    const PendingSend &send = _sends.first();
    sendProgress->setProgress(send.sent, send.total);
    if (send.origin)
        sendProgress->showBeside(send.origin);
}

void MainWindow::onSendStarted(quint64 id, qint64 total)
{
    if (_sends.isEmpty() || _sends.first().id != id || _sends.first().total >= 0)
        return; // bytes, shown when they were handed over
    PendingSend &send = _sends.first();
    send.total = total;
    appendOutput(timestamp(), send.echo);
    showProgressLater(id);
}

void MainWindow::onSendProgress(quint64 id, qint64 bytes)
{
    _logSink.countSent(bytes);
    updateRxTxCnt();
    if (_sends.isEmpty() || _sends.first().id != id)
        return;
    _sends.first().sent += bytes;
    if (!sendProgress->isHidden())
        sendProgress->setProgress(_sends.first().sent, _sends.first().total);
}

void MainWindow::onSendFinished(quint64 id, bool cancelled, const QString &error, bool fileFailed)
{
    if (_sends.isEmpty() || _sends.first().id != id)
        return;
    const PendingSend send = _sends.takeFirst();
    sendProgress->hide();
    // A file that never got ready has shown nothing, and says nothing more than its failure.
    if (send.total >= 0) {
        if (send.sent < send.total)
            appendOutput(timestamp(), cutShortText(cancelled, send.sent, send.total));
        // As when the first bytes fail, a failed file send has no "bytes sent" line; a stopped one has.
        if (send.fileNotice && error.isEmpty())
            appendOutput(timestamp(), QStringLiteral("%1 bytes sent").arg(send.sent));
    }
    // A port closed meanwhile has said why already (a vanished device's balloon).
    if (!error.isEmpty() && _link.isOpen()) {
        KOLVANE_DIAG(error);
        if (fileFailed && send.origin && send.origin->isVisible()) {
            // The file's own failure, shown at its row as when it cannot be opened; the port goes on.
            BalloonTip::showBalloon(QStringLiteral("Send Failed"), error,
                                    send.origin->mapToGlobal(QPoint(30, 10)));
        } else {
            if (_is_loop_sending && !fileFailed)
                stopLoopSend(); // one failure, one balloon: stop before showing it
            showSendFailed(error);
        }
    }
    startWaitingSends();
}

// Sends still waiting are dropped unechoed: nothing of them went out.
void MainWindow::cancelSends()
{
    if (!_sends.isEmpty() && _sends.first().id != 0)
        _sends.erase(_sends.begin() + 1, _sends.end());
    else
        _sends.clear();
    sendWriter->cancel();
}

int MainWindow::transmitHex(const QString &hexstring, bool echo)
{
    if (hexstring.isEmpty())
        return 0;
    const QByteArray bytes = string_to_hex(hexstring);
    return transmitBytearray(bytes, echo ? hexEcho(bytes) : QString());
}

int MainWindow::transmitAsc(const QString &text, bool echo)
{
    if (text.isEmpty())
        return 0;
    QByteArray bytes;
    try {
        bytes = latin1Bytes(text);
    } catch (const Failure &) {
        if (echo)
            appendOutput(timestamp(), text); // echoed, then refused
        throw;
    }
    return transmitBytearray(bytes, echo ? text : QString());
}

void MainWindow::transmitAscS(const QString &text, bool echo)
{
    if (text.isEmpty())
        return;
    transmitAsc(convertEscapes(text), echo);
}
