// transmit/textforms.cpp — the three text forms: hex pairs, plain text, and text with backslash
// escapes, each optionally echoed as a transmit line before it is written; and the queue every send
// ends in, which hands the bytes to the writer thread so the window never waits for the device: what
// it reports is shown here.
#include "app/mainwindow.h"

#include "transmit/payload.h"
#include "transmit/sendqueue.h"
#include "widgets/balloontip.h"
#include "widgets/sendprogress.h"

#include <utility>

int MainWindow::transmitBytearray(const QByteArray &bytes, const QString &echo)
{
    if (!_link.isOpen())
        return 0;
    refuseDuringTransfer();
    PendingSend send;
    send.bytes = bytes;
    send.echo = echo;
    _sendQueue->add(std::move(send));
    return bytes.size();
}

void MainWindow::onSendWentOut(qint64 bytes)
{
    _logSink.countSent(bytes);
    updateRxTxCnt();
}

void MainWindow::showSendProgress(QWidget *origin, qint64 sent, qint64 total)
{
    sendProgress->setProgress(sent, total);
    if (origin)
        sendProgress->showBeside(origin);
}

void MainWindow::onSendProgress(qint64 sent, qint64 total)
{
    if (!sendProgress->isHidden())
        sendProgress->setProgress(sent, total);
}

void MainWindow::onSendFailed(const QString &message, QWidget *origin, bool fileFailed)
{
    // A port closed meanwhile has said why already (a vanished device's balloon).
    if (!_link.isOpen())
        return;
    KOLVANE_DIAG(message);
    if (fileFailed && origin && origin->isVisible()) {
        // The file's own failure, shown at its row as when it cannot be opened; the port goes on.
        BalloonTip::showBalloon(QStringLiteral("Send Failed"), message, origin->mapToGlobal(QPoint(30, 10)));
        return;
    }
    if (_sendPane.loopSending() && !fileFailed)
        stopLoopSend(); // one failure, one balloon: stop before showing it
    showSendFailed(message);
}

void MainWindow::cancelSends()
{
    _sendQueue->cancel();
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
