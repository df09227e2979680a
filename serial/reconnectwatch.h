// serial/reconnectwatch.h — "Reconnect automatically" without a widget: the device each open found, and
// after a read failure has closed the port, a few looks a second for that device's return.
#pragma once

#include "serial/devicewatch.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <optional>

class SerialPort;

class ReconnectWatch : public QObject
{
    Q_OBJECT
public:
    // A few looks a second find a returned device well within a second, and an idle wait costs next to
    // nothing: each look is a stat or two.
    static const int LOOK_INTERVAL_MS = 250;
    // A remote port is back when a connect succeeds: one try a second.
    static const int REMOTE_LOOK_INTERVAL_MS = 1000;

    // What a lost port leads to.
    enum class Loss {
        Ignored,      // reconnecting is off, or no device was opened
        CannotReturn, // a pseudo-terminal opened by its own node
        Waiting,      // looked for until it is back or the wait ends
    };

    // Looks are skipped while `port` is open.
    explicit ReconnectWatch(const SerialPort &port, QObject *parent = nullptr);

    // Where USB devices have their by-id entries; tests stand a folder of their own in for it.
    void setByIdDir(const QString &dir) { _byIdDir = dir; }
    // Turning it off ends a wait; true when it ended one.
    bool setEnabled(bool on);
    bool isEnabled() const { return _enabled; }
    bool isWaiting() const { return _watch.has_value() || _remoteWaiting; }

    // The port was just opened at `path`: a lost device is known by what is found now.
    void opened(const QString &path);
    // The path the port was last opened at.
    const QString &openedPath() const { return _opened.path; }
    // Whether the port last opened is a remote one, which returns when a connect succeeds.
    bool openedRemote() const { return _remote; }
    // A read failure has closed the port: starts the wait when reconnecting is on and the device can
    // come back.
    Loss portLost();
    // An open of the returned device was refused. True once per wait, when the refusal has lasted
    // DeviceWatch::REFUSAL_GRACE_MS: the time to tell the user.
    bool refused();
    // Ends the wait; true when there was one.
    bool stop();
    // The path the device waited for was open at when it was lost; empty while not waiting.
    QString lostPath() const;

    // One look; emits back() when the device has returned, and for a remote port each time: the try is
    // the connect. Runs on the wait's timer.
    void look();

signals:
    // The lost device is back, to be opened at `path`.
    void back(const QString &path);

private:
    const SerialPort &_port;
    QString _byIdDir = SERIAL_BY_ID_DIR;
    bool _enabled = false;
    DeviceIdentity _opened;            // taken at each open
    std::optional<DeviceWatch> _watch; // set while waiting for a lost device to return
    bool _remote = false;
    bool _remoteWaiting = false;
    QTimer _timer;
};
