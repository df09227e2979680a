// transfer/transferpane.cpp — file transfers in the window: the "Send file with…" and "Receive files
// with…" menus, the progress with its cancel, and the device's bytes led to the transfer while it runs
// (counted, but kept from the log and the log file). The state is the session's
// (transfer/transfersession.h).
#include "app/mainwindow.h"

#include "persist/failure.h"
#include "transfer/transfersession.h"
#include "transmit/sendqueue.h"
#include "widgets/sendprogress.h"

#include <QDir>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTimer>

#include <utility>

namespace
{

struct ProtocolEntry {
    TransferProtocol protocol;
    const char *name; // the entry's object name, after its menu's
};

const ProtocolEntry PROTOCOL_ENTRIES[] = {
    {TransferProtocol::XmodemChecksum, "XmodemChecksum"},
    {TransferProtocol::XmodemCrc, "XmodemCrc"},
    {TransferProtocol::Xmodem1k, "Xmodem1k"},
    {TransferProtocol::Ymodem, "Ymodem"},
    {TransferProtocol::Zmodem, "Zmodem"},
};

bool sendsOneFile(TransferProtocol protocol)
{
    return protocol != TransferProtocol::Ymodem && protocol != TransferProtocol::Zmodem;
}

} // namespace

const TransferSession &MainWindow::transfer() const
{
    return *_transfer;
}

void MainWindow::addTransferMenus(QMenu *menu)
{
    menuSendWith = new QMenu(QStringLiteral("Send file with\u2026"), menu);
    menuSendWith->setObjectName(QStringLiteral("menuSendWith"));
    menuReceiveWith = new QMenu(QStringLiteral("Receive files with\u2026"), menu);
    menuReceiveWith->setObjectName(QStringLiteral("menuReceiveWith"));
    for (const ProtocolEntry &entry : PROTOCOL_ENTRIES) {
        const QString label = transferProtocolName(entry.protocol);
        // The window owns the entries, so they are found among its children.
        auto *send = new QAction(label, this);
        menuSendWith->addAction(send);
        send->setObjectName(QStringLiteral("actionSendWith%1").arg(QLatin1String(entry.name)));
        connect(send, &QAction::triggered, this, [this, entry] { onSendWith(entry.protocol); });
        auto *receive = new QAction(label, this);
        menuReceiveWith->addAction(receive);
        receive->setObjectName(QStringLiteral("actionReceiveWith%1").arg(QLatin1String(entry.name)));
        connect(receive, &QAction::triggered, this, [this, entry] { onReceiveWith(entry.protocol); });
    }
    // Open only with a port open and no transfer under way.
    for (QMenu *sub : {menuSendWith, menuReceiveWith})
        connect(sub, &QMenu::aboutToShow, this, [this, sub] {
            for (QAction *action : sub->actions())
                if (!action->isCheckable())
                    action->setEnabled(_link.isOpen() && !_transfer->running());
        });
    menuReceiveWith->addSeparator();
    actionReceive_ZMODEM_at_once = new QAction(QStringLiteral("Receive ZMODEM at once"), this);
    actionReceive_ZMODEM_at_once->setObjectName(QStringLiteral("actionReceive_ZMODEM_at_once"));
    actionReceive_ZMODEM_at_once->setStatusTip(
        QStringLiteral("When the device starts a ZMODEM send, receive into the last folder without asking"));
    actionReceive_ZMODEM_at_once->setCheckable(true);
    connect(actionReceive_ZMODEM_at_once, &QAction::toggled, this,
            [this](bool on) { _transfer->setAutoReceive(on); });
    menuReceiveWith->addAction(actionReceive_ZMODEM_at_once);
    menu->addMenu(menuSendWith);
    menu->addMenu(menuReceiveWith);
}

void MainWindow::setupTransfer()
{
    _transfer = std::make_unique<TransferSession>([this](const QByteArray &bytes) {
        PendingSend send;
        send.bytes = bytes;
        _sendQueue->add(std::move(send));
    });
    transferProgress = new SendProgress(this);
    transferProgress->setObjectName(QStringLiteral("transferProgress"));
    transferProgress->setAccessibleNames(QStringLiteral("Transfer progress"),
                                         QStringLiteral("Cancel transfer"));
    connect(transferProgress, &SendProgress::cancelRequested, _transfer.get(), &TransferSession::cancel);
    connect(_sendQueue, &SendQueue::wentOut, _transfer.get(), &TransferSession::wentOut);
    connect(_transfer.get(), &TransferSession::logLine, this,
            [this](const QString &line) { appendOutput(timestamp(), line); });
    connect(_transfer.get(), &TransferSession::progressChanged, this, &MainWindow::onTransferProgress);
    connect(_transfer.get(), &TransferSession::finished, this, &MainWindow::onTransferFinished);
    connect(_transfer.get(), &TransferSession::leftover, this, [this](const QByteArray &bytes) {
        RxChunk chunk;
        chunk.tsUsec = _logSink.timestamps() ? localTimeOfDayUsec() : -1;
        chunk.data = bytes;
        queueReceived(chunk);
    });
}

void MainWindow::onSendWith(TransferProtocol protocol)
{
    if (!_link.isOpen() || _transfer->running())
        return;
    const QString title = QStringLiteral("Send with %1").arg(transferProtocolName(protocol));
    const QStringList paths =
        sendsOneFile(protocol)
            ? QStringList{QFileDialog::getOpenFileName(defaultStyleWidget, title, _transfer->sendFolder())}
            : QFileDialog::getOpenFileNames(defaultStyleWidget, title, _transfer->sendFolder());
    if (paths.isEmpty() || paths.first().isEmpty() || !_link.isOpen())
        return;
    try {
        beginTransfer();
        _transfer->startSend(protocol, paths);
    } catch (const Failure &e) {
        onTransferFinished();
        QMessageBox::warning(defaultStyleWidget, QStringLiteral("Send failed"), e.message());
    }
}

void MainWindow::onReceiveWith(TransferProtocol protocol)
{
    if (!_link.isOpen() || _transfer->running())
        return;
    const QString folder = QFileDialog::getExistingDirectory(
        defaultStyleWidget, QStringLiteral("Receive files with %1 into").arg(transferProtocolName(protocol)),
        _transfer->receiveFolder());
    if (folder.isEmpty() || !_link.isOpen())
        return;
    beginTransfer();
    _transfer->startReceive(protocol, folder);
}

// Bytes held for a ZMODEM offer that came to nothing, shown (and counted) as they would have been.
void MainWindow::showHeld(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return;
    RxChunk rest;
    rest.tsUsec = _logSink.timestamps() ? localTimeOfDayUsec() : -1;
    rest.data = bytes;
    showWholeBacklog();
    showChunks(&rest, &rest + 1);
}

// The port is closing: a transfer under way ends, and an offer's held bytes go to the log.
void MainWindow::endTransferWithLink()
{
    showHeld(_transfer->release());
    _transfer->linkClosed();
}

// Other sends would land in the middle of the protocol's blocks: while a transfer runs they are refused
// with a reason (throws Failure, which every send shows).
void MainWindow::refuseDuringTransfer() const
{
    if (_transfer->running())
        throw Failure(QStringLiteral("A file transfer is under way: cancel it to send."));
}

// The device's bytes from now on go to the transfer, each read as it comes.
void MainWindow::beginTransfer()
{
    showWholeBacklog(); // what came before belongs to the log
    _link.reader().setGathering(false);
    transferProgress->showBeside(lblRxTxCnt);
}

void MainWindow::onTransferProgress()
{
    const TransferProgress view = _transfer->progressView();
    transferProgress->setProgress(view.text, view.done, view.total);
    if (transferProgress->sizeHint().width() > transferProgress->width())
        transferProgress->showBeside(lblRxTxCnt); // wider for a longer text, its whole text shown
}

void MainWindow::onTransferFinished()
{
    _link.reader().setGathering(true);
    transferProgress->hide();
}

bool MainWindow::feedTransfer(const RxChunk &chunk)
{
    if (_transfer->holding()) {
        _transfer->hold(chunk.data); // counted when it is shown or taken
        _link.reader().chunkShown(chunk.data.size());
        return true;
    }
    if (!_transfer->takesBytes()) {
        QByteArray before;
        const ZmodemSniffer::Start start = _transfer->sniff(chunk.data, &before);
        if (start == ZmodemSniffer::Start::None)
            return false;
        if (!before.isEmpty()) {
            RxChunk shown = chunk;
            shown.data = before;
            showWholeBacklog();
            showChunks(&shown, &shown + 1);
        }
        _link.reader().chunkShown(chunk.data.size() - before.size());
        // The offer waits for the user; the device's bytes meanwhile are held.
        QTimer::singleShot(0, this,
                           [this, start] { onZmodemStart(start == ZmodemSniffer::Start::DeviceSends); });
        return true;
    }
    _logSink.countReceived(chunk.data.size());
    updateRxTxCnt();
    _link.reader().chunkShown(chunk.data.size());
    _transfer->received(chunk.data);
    return true;
}

// The device began a ZMODEM send (its ZRQINIT) or asks for files (rz's ZRINIT).
void MainWindow::onZmodemStart(bool deviceSends)
{
    if (!_link.isOpen() || !_transfer->holding())
        return;
    QStringList paths;
    QString folder;
    if (deviceSends && _transfer->autoReceive()) {
        folder = _transfer->receiveFolder();
    } else if (deviceSends) {
        if (QMessageBox::question(defaultStyleWidget, QStringLiteral("ZMODEM"),
                                  QStringLiteral("The device is sending files by ZMODEM. Receive them?")) ==
            QMessageBox::Yes)
            folder = QFileDialog::getExistingDirectory(defaultStyleWidget,
                                                       QStringLiteral("Receive files with ZMODEM into"),
                                                       _transfer->receiveFolder());
    } else if (QMessageBox::question(
                   defaultStyleWidget, QStringLiteral("ZMODEM"),
                   QStringLiteral("The device is waiting for files by ZMODEM. Send files?")) ==
               QMessageBox::Yes) {
        paths = QFileDialog::getOpenFileNames(defaultStyleWidget, QStringLiteral("Send with ZMODEM"),
                                              _transfer->sendFolder());
    }
    if (!_link.isOpen())
        return;
    if (folder.isEmpty() && paths.isEmpty()) {
        showHeld(_transfer->decline());
        return;
    }
    _logSink.countReceived(_transfer->heldFromDevice().size()); // the transfer takes them
    updateRxTxCnt();
    try {
        beginTransfer();
        if (deviceSends)
            _transfer->startReceive(TransferProtocol::Zmodem, folder);
        else
            _transfer->startSend(TransferProtocol::Zmodem, paths);
    } catch (const Failure &e) {
        onTransferFinished();
        _transfer->decline();
        QMessageBox::warning(defaultStyleWidget, QStringLiteral("Send failed"), e.message());
    }
}
