// serial/reconnectwatch.cpp — the device taken at each open, and the looks for it once it is lost.
#include "serial/reconnectwatch.h"

#include "serial/serialport.h"

#include <chrono>

namespace
{

qint64 steadyMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

ReconnectWatch::ReconnectWatch(const SerialPort &port, QObject *parent) : QObject(parent), _port(port)
{
    connect(&_timer, &QTimer::timeout, this, &ReconnectWatch::look);
}

bool ReconnectWatch::setEnabled(bool on)
{
    _enabled = on;
    return !on && stop();
}

void ReconnectWatch::opened(const QString &path)
{
    _remote = portKindOf(path) != PortKind::Local;
    if (_remote) {
        _opened = DeviceIdentity();
        _opened.path = path;
        return;
    }
    _opened = identifyDevice(path, _byIdDir);
}

ReconnectWatch::Loss ReconnectWatch::portLost()
{
    if (!_enabled || _opened.path.isEmpty())
        return Loss::Ignored;
    if (_remote) {
        _remoteWaiting = true;
        _timer.start(REMOTE_LOOK_INTERVAL_MS);
        return Loss::Waiting;
    }
    if (!_opened.canReturn())
        return Loss::CannotReturn;
    _watch.emplace(_opened, _byIdDir);
    _timer.start(LOOK_INTERVAL_MS);
    return Loss::Waiting;
}

// Busy or not permitted: tried again at the next look while the device stays.
bool ReconnectWatch::refused()
{
    return _watch && _watch->refused(steadyMs());
}

bool ReconnectWatch::stop()
{
    if (!isWaiting())
        return false;
    _watch.reset();
    _remoteWaiting = false;
    _timer.stop();
    return true;
}

QString ReconnectWatch::lostPath() const
{
    if (_remoteWaiting)
        return _opened.path;
    return _watch ? _watch->lost().path : QString();
}

// back() is emitted last: its receiver may open the port and end the wait.
void ReconnectWatch::look()
{
    if (_remoteWaiting && !_port.isOpen())
        emit back(_opened.path);
    if (!_watch || _port.isOpen())
        return;
    const QString path = _watch->look();
    if (!path.isEmpty())
        emit back(path);
}
