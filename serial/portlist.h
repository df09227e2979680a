// serial/portlist.h — the serial ports present on this machine.
#pragma once

#include <QList>
#include <QString>

struct PortRecord {
    QString device;      // "/dev/ttyUSB0", "COM3"
    QString description; // "FT232R USB UART", or "n/a"
    QString hwid;
};

// Every serial port with hardware behind it, sorted naturally by device name (ttyUSB2 before ttyUSB10,
// COM9 before COM10).
QList<PortRecord> listPorts();
#ifndef _WIN32
// The same from a given tty class folder ("/sys/class/tty") and device folder ("/dev").
QList<PortRecord> listPorts(const QString &ttyClassDir, const QString &devDir);
#endif
// Natural order of device names: digit runs compare by value.
bool naturalLess(const QString &a, const QString &b);
