// serial/serialport.h — one serial port, as the rest of the program sees it: Qt types and the program's
// own failures over the plain C++ serial core (serial/core/), which does the system's part. The
// receiver thread reads and asks for waiting bytes while the GUI thread writes, reconfigures, cancels
// and closes: settings are atomics, and the core lets another thread cut a pending read or write short.
#pragma once

#include "persist/failure.h"
#include "serial/core/port.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <memory>

// Any failure of the port: open, read, write, a setting the device refuses.
class SerialError : public Failure
{
public:
    using Failure::Failure;
    const char *typeName() const override { return "SerialError"; }
};

// A setting value the layer does not support (5..8 data bits, N/E/O/M/S, 1, 1.5 or 2 stop bits, and
// 1.5 stop bits only with 5 data bits). Its message says what was refused.
class SerialInvalidValue : public SerialError
{
public:
    using SerialError::SerialError;
    const char *typeName() const override { return "SerialInvalidValue"; }
};

// What a port carries: a local device and an RFC 2217 server carry line settings, modem lines and
// break; a raw TCP stream carries only the bytes.
enum class PortKind { Local, Rfc2217, RawTcp };

// The kind a port's name says: a URL names a remote port (one of an unknown scheme is refused at open).
PortKind portKindOf(const QString &name);

class SerialPort : public ModemLines
{
public:
    SerialPort();
    ~SerialPort() override;
    SerialPort(const SerialPort &) = delete;
    SerialPort &operator=(const SerialPort &) = delete;

    // A device path, or a remote port's URL (rfc2217://HOST:PORT, socket://HOST:PORT), which a
    // network port opens. Takes effect while closed.
    void setPortName(const QString &name);
    QString portName() const;
    PortKind kind() const;

    // A whole decimal number > 0; anything else throws SerialError with a message.
    // While open the device is reconfigured at once and may refuse (SerialError).
    void setBaudRate(const QString &text);
    void setBaudRate(int baud);
    int baudRate() const;
    void setDataBits(int bits); // 5..8, and 5 while 1.5 stop bits are held, else SerialInvalidValue
    int dataBits() const;
    void setParity(char code); // 'N','E','O','M','S', else SerialInvalidValue
    char parity() const;
    void setStopBits(double bits); // 1, 2, or 1.5 with 5 data bits, else SerialInvalidValue
    double stopBits() const;
    void setRtsCts(bool on);
    bool rtsCts() const;
    void setXonXoff(bool on);
    bool xonXoff() const;
    void setReadTimeout(double seconds);
    // After an open or a change: what a remote server answered that differs from what was asked,
    // once ("the server has 57600 baud instead of 115200"); the settings above already hold it.
    QString takeServerAnswer();

    // Opens exclusively; the system's message on failure ("... Permission denied").
    void open();
    bool isOpen() const;
    void close();

    // Bytes received and not yet read; throws when the device is gone.
    int bytesWaiting();
    // Up to n bytes: at once when n are there, else after the read timeout with what arrived.
    // Returns early (possibly empty) when cancelled. Throws when the device is gone (EIO, hang-up).
    QByteArray read(int n);
    // Sleeps up to `seconds`, returning early when cancelRead() is called. Used between reads.
    void waitCancellable(double seconds);
    // Sleeps up to `seconds` until a byte is waiting (or the device is gone, which bytesWaiting()
    // then reports); true when it woke for the port, false when the time ran out or on cancelRead().
    bool waitForBytes(double seconds);
    // Writes all bytes or throws. Bounded: fails with a "timed out" message after twice the line time
    // of the data plus one second; cancelWrite() makes it fail at once. `sent`, when given, counts the
    // bytes that went out, also when it throws. A writer on another thread passes `stop`, which its
    // canceller sets before cancelWrite(): the cancel then holds even when it comes as the write starts.
    void write(const QByteArray &bytes, qsizetype *sent = nullptr, const std::atomic<bool> *stop = nullptr);
    // Writes what the device takes at once, without waiting; returns how many bytes that was.
    qsizetype writeAvailable(const QByteArray &bytes);
    void cancelRead();
    void cancelWrite();

    // The modem lines and the break, as the core's backend drives them. Safe from any thread while the
    // port is open; they fail (-1, false) on a closed port.
    int lines() override;
    bool waitChange() override;
    bool setLines(unsigned mask, bool on) override;
    bool setBreak(bool on) override;

private:
    LineSettings settings() const;
    void applySettings();
    void adopt(const LineSettings &asked);
    template <class T, class V> void assign(std::atomic<T> &setting, V value);

    QString _name;
    std::atomic<int> _baud{9600};
    std::atomic<int> _dataBits{8};
    std::atomic<char> _parity{'N'};
    std::atomic<double> _stopBits{1};
    std::atomic<bool> _rtscts{false};
    std::atomic<bool> _xonxoff{false};
    std::atomic<double> _readTimeout{0.5};
    QString _serverAnswer;
    std::unique_ptr<serialcore::Port> _local;
    std::unique_ptr<serialcore::Port> _remote; // made when first named
    std::atomic<serialcore::Port *> _core{nullptr};
};
