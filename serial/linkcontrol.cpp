// serial/linkcontrol.cpp — opening and closing the port with its readers, in the order they need.
#include "serial/linkcontrol.h"

LinkControl::LinkControl(QObject *parent) : QObject(parent)
{
    _reader.setPort(&_port);
    connect(&_modemWatch, &ModemWatch::changed, this, &LinkControl::onModemLines);
}

LinkControl::~LinkControl()
{
    if (isConnecting()) {
        cancelConnect();
        _connecting.join();
    }
    close();
}

void LinkControl::configure(const LinkSettings &settings)
{
    _port.setPortName(settings.port);
    _port.setBaudRate(settings.baud);
    _port.setDataBits(settings.dataBits);
    _port.setStopBits(settings.stopBits);
    _port.setParity(settings.parity);
    _port.setRtsCts(settings.rtsCts);
    _port.setXonXoff(settings.xonXoff);
    _port.setReadTimeout(0.5);
}

void LinkControl::open(const LinkSettings &settings)
{
    configure(settings);
    _port.open();
    started(settings.port);
}

void LinkControl::started(const QString &path)
{
    // A device without modem lines is no fault: the panel says so, and nothing watches them.
    if (_lines.opened(_port.kind() != PortKind::RawTcp))
        _modemWatch.start();
    _reconnect.opened(path);
    if (_port.kind() != PortKind::Local)
        _remotePorts.used(path);
    _reader.start();
}

void LinkControl::openRemote(const LinkSettings &settings)
{
    if (isConnecting() || isOpen())
        return;
    configure(settings);
    _cancelled = false;
    _connecting = std::thread([this] {
        QString error;
        try {
            _port.open();
        } catch (const Failure &e) {
            error = e.message();
        }
        QMetaObject::invokeMethod(
            this, [this, error] { connectDone(error); }, Qt::QueuedConnection);
    });
}

void LinkControl::cancelConnect()
{
    if (!isConnecting())
        return;
    _cancelled = true;
    _port.cancelRead();
}

// A cancel that came as the connect succeeded closes the port again: the user no longer wants it.
void LinkControl::connectDone(const QString &error)
{
    _connecting.join();
    if (!error.isEmpty() || _cancelled) {
        if (error.isEmpty())
            _port.close();
        emit remoteFailed(error, _cancelled);
        return;
    }
    started(_port.portName());
    emit remoteOpened();
}

// Both readers run only while the port is open, so a closed port has nothing to stop.
void LinkControl::close()
{
    if (!_port.isOpen())
        return;
    _reader.join();
    _modemWatch.join();
    _lines.closed();
    _port.cancelWrite();
    _port.cancelRead();
    _port.close();
}

void LinkControl::setRtsCts(bool on)
{
    _port.setRtsCts(on);
    _lines.setRtsCts(on);
}

void LinkControl::onModemLines(int lines)
{
    if (_lines.linesRead(lines))
        emit linesChanged();
}
