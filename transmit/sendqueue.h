// transmit/sendqueue.h — the sends not yet done, in the order they were asked for: the one the writer
// thread is writing and those waiting their turn behind it. Each is echoed when its turn comes, so the
// log reads as if each had been written whole before the next was asked for. No widget: the window
// shows what the queue reports.
#pragma once

#include "transmit/sendsource.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>

class QWidget;
class SendWriter;

struct PendingSend {
    QByteArray bytes;
    std::shared_ptr<SendSource> file; // a file's bytes instead, read on the writer's thread
    QString echo;                     // the line shown when its turn comes, a file's once it is ready
    bool fileNotice = false;          // a file's "N bytes sent" follows it
};

class SendQueue : public QObject
{
    Q_OBJECT
public:
    // A send still going after this long shows its progress.
    static constexpr int PROGRESS_DELAY_MS = 1000;

    // Takes the writer's reports.
    explicit SendQueue(SendWriter &writer, QObject *parent = nullptr);

    // The control the sends added from now on are started from, where their progress and a file's
    // failure show. The queue only hands it back.
    void setOrigin(QWidget *origin) { _origin = origin; }
    // Starts the send when none is going, and throws the failure to write its first bytes, so the
    // caller tells it as before; otherwise the send waits its turn. What goes out at once is reported at
    // once, so a short send is done when this returns.
    void add(PendingSend send);
    // Sends still waiting are dropped unechoed: nothing of them went out. The one being written is cut
    // short and ends as usual.
    void cancel();
    bool idle() const { return _sends.isEmpty(); } // nothing being written or waiting
    bool writing() const;                          // the writer's thread still has bytes of a send

signals:
    void echo(const QString &line); // for the log, in the order the bytes go out
    void wentOut(qint64 bytes);     // bytes the port took, for the TX counter
    void progressDue(QWidget *origin, qint64 sent, qint64 total); // still going after the delay
    void progress(qint64 sent, qint64 total);                     // of the send being written, at each piece
    void ended();                                                 // the send being written is over
    // A send failed. `fileFailed`: the file could not be read and the port is fine.
    void failed(const QString &message, QWidget *origin, bool fileFailed);

private:
    struct Entry {
        PendingSend send;
        QWidget *origin = nullptr;
        quint64 id = 0; // 0 while it waits its turn
        qint64 sent = 0;
        qint64 total = -1; // known, and the echo shown, once its bytes are ready
    };
    bool isCurrent(quint64 id) const { return !_sends.isEmpty() && _sends.first().id == id; }
    void start(Entry entry);
    void showProgressLater(quint64 id);
    void startWaiting();
    void onStarted(quint64 id, qint64 total);
    void onProgress(quint64 id, qint64 bytes);
    void onFinished(quint64 id, bool cancelled, const QString &error, bool fileFailed);

    SendWriter &_writer;
    QList<Entry> _sends; // the first is being written once it has an id
    quint64 _lastId = 0;
    QWidget *_origin = nullptr;
};
