// serial/linkcontrol.h — the serial link without a widget: the port and its line settings, the open and
// close sequences with the threads that read the port while it is open (the receiver and the modem-line
// watch), the Lines panel's state, and the wait for a lost device to return.
#pragma once

#include "serial/linescontrol.h"
#include "serial/modemwatch.h"
#include "serial/readerthread.h"
#include "serial/reconnectwatch.h"
#include "serial/remoteports.h"
#include "serial/serialport.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <thread>

// The line settings an open applies, as the configuration bar holds them.
struct LinkSettings {
    QString port;
    QString baud;
    int dataBits = 8;
    double stopBits = 1;
    char parity = 'N';
    bool rtsCts = false;
    bool xonXoff = false;
};

class LinkControl : public QObject
{
    Q_OBJECT
public:
    explicit LinkControl(QObject *parent = nullptr);
    ~LinkControl() override;

    SerialPort &port() { return _port; }
    const SerialPort &port() const { return _port; }
    bool isOpen() const { return _port.isOpen(); }
    ReaderThread &reader() { return _reader; }
    LinesControl &lines() { return _lines; }
    const LinesControl &lines() const { return _lines; }
    ReconnectWatch &reconnect() { return _reconnect; }
    const ReconnectWatch &reconnect() const { return _reconnect; }
    RemotePorts &remotePorts() { return _remotePorts; }
    const RemotePorts &remotePorts() const { return _remotePorts; }

    // Opens with these settings and starts reading: the receiver, and the modem-line watch when the
    // device has modem lines. Throws Failure when the port or the device refuses.
    void open(const LinkSettings &settings);
    // Stops both readers, then cancels what is pending on the port and closes it; nothing on a closed
    // port. A writer of the port on another thread is to be stopped first.
    void close();

    // Opens a remote port (a URL): the name lookup, the connect and the negotiation run on a thread of
    // their own, and remoteOpened() or remoteFailed() follows on this object's thread.
    void openRemote(const LinkSettings &settings);
    bool isConnecting() const { return _connecting.joinable(); }
    // Gives up a connect under way; remoteFailed() follows, cancelled.
    void cancelConnect();

    // RTS/CTS flow control on the port, and RTS left to it in the Lines panel.
    void setRtsCts(bool on);

signals:
    // A reading of the input lines changed what the Lines panel shows.
    void linesChanged();
    void remoteOpened();
    void remoteFailed(const QString &message, bool cancelled);

private:
    void onModemLines(int lines);
    void configure(const LinkSettings &settings);
    void started(const QString &path);
    void connectDone(const QString &error);

    SerialPort _port;
    LinesControl _lines{_port};
    ReaderThread _reader;
    ModemWatch _modemWatch{_port};
    ReconnectWatch _reconnect{_port};
    RemotePorts _remotePorts;
    std::thread _connecting;
    std::atomic<bool> _cancelled{false};
};
