// serial/linkcontrol.cpp — opening and closing the port with its readers, in the order they need.
#include "serial/linkcontrol.h"

LinkControl::LinkControl(QObject *parent) : QObject(parent)
{
    _reader.setPort(&_port);
    connect(&_modemWatch, &ModemWatch::changed, this, &LinkControl::onModemLines);
}

LinkControl::~LinkControl()
{
    close();
}

void LinkControl::open(const LinkSettings &settings)
{
    _port.setPortName(settings.port);
    _port.setBaudRate(settings.baud);
    _port.setDataBits(settings.dataBits);
    _port.setStopBits(settings.stopBits);
    _port.setParity(settings.parity);
    _port.setRtsCts(settings.rtsCts);
    _port.setXonXoff(settings.xonXoff);
    _port.setReadTimeout(0.5);
    _port.open();
    // A device without modem lines is no fault: the panel says so, and nothing watches them.
    if (_lines.opened())
        _modemWatch.start();
    _reconnect.opened(settings.port);
    _reader.start();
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
