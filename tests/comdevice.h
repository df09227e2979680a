// tests/comdevice.h — on Windows under Wine, PtyPair's form for the suites that play a device: the
// port under test opens slavePath() (KOLVANE_TEST_PORT, COM5) and the test plays the device through
// KOLVANE_TEST_DEVICE (COM6), the other end of a null-modem cable run on the Linux side
// (tests/nullmodem.cpp). One pair at a time: a new one makes the port's side anew.
#pragma once

#include "tests/nullmodem.h"
#include "tests/underwine.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>

#include <windows.h>

class PtyPair
{
public:
    PtyPair()
    {
        const QString port = qEnvironmentVariable("KOLVANE_TEST_PORT");
        const QString device = qEnvironmentVariable("KOLVANE_TEST_DEVICE");
        if (port.isEmpty() || device.isEmpty())
            return;
        _device = CreateFileW(reinterpret_cast<const wchar_t *>(("\\\\.\\" + device).utf16()),
                              GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (_device == INVALID_HANDLE_VALUE)
            return;
        DCB dcb{};
        dcb.DCBlength = sizeof dcb;
        GetCommState(_device, &dcb);
        dcb.BaudRate = CBR_115200;
        dcb.ByteSize = 8;
        dcb.Parity = NOPARITY;
        dcb.StopBits = ONESTOPBIT;
        dcb.fBinary = TRUE;
        dcb.fOutxCtsFlow = dcb.fOutxDsrFlow = dcb.fOutX = dcb.fInX = FALSE;
        SetCommState(_device, &dcb);
        // Reads return at once with what is there; a write gives up after two seconds without room.
        COMMTIMEOUTS timeouts{MAXDWORD, 0, 0, 0, 2000};
        SetCommTimeouts(_device, &timeouts);
        // Whatever an earlier pair left on the way ends with the relay's answer.
        if (!write(QByteArray(NullModemHello)) || !readThrough(QByteArray(NullModemReady), 5000)) {
            closeMaster();
            return;
        }
        _path = port;
    }
    ~PtyPair() { closeMaster(); }
    PtyPair(const PtyPair &) = delete;
    PtyPair &operator=(const PtyPair &) = delete;

    bool isValid() const { return !_path.isEmpty(); }
    QString slavePath() const { return _path; }

    bool write(const QByteArray &bytes)
    {
        qsizetype done = 0;
        while (done < bytes.size()) {
            DWORD n = 0;
            if (!WriteFile(_device, bytes.constData() + done, DWORD(bytes.size() - done), &n, nullptr) ||
                n == 0)
                return false;
            done += qsizetype(n);
        }
        return true;
    }

    // What the port has sent so far, bytes still crossing the relay with it: reads end when the
    // device has been quiet for a moment.
    QByteArray readAll()
    {
        QByteArray out;
        char buffer[4096];
        for (int quiet = 0; quiet < 2;) {
            DWORD n = 0;
            if (!ReadFile(_device, buffer, sizeof buffer, &n, nullptr))
                break;
            if (n > 0) {
                out.append(buffer, int(n));
                quiet = 0;
            } else if (++quiet < 2) {
                Sleep(20);
            }
        }
        return out;
    }

    QByteArray readExactly(int n, int timeoutMs)
    {
        QByteArray out;
        QElapsedTimer timer;
        timer.start();
        while (out.size() < n && timer.elapsed() < timeoutMs) {
            out += readAll();
            if (out.size() < n)
                Sleep(2);
        }
        return out;
    }

    // The device goes away: the relay closes the port's side, which the port sees as a hang-up.
    void closeMaster()
    {
        if (_device == INVALID_HANDLE_VALUE)
            return;
        write(QByteArray(NullModemHangup));
        CloseHandle(_device);
        _device = INVALID_HANDLE_VALUE;
    }

private:
    // Reads up to and with `marker`, dropping what came before it (the port's side is new, so nothing
    // comes after it yet); false when it does not come.
    bool readThrough(const QByteArray &marker, int timeoutMs)
    {
        QByteArray seen;
        QElapsedTimer timer;
        timer.start();
        while (!seen.contains(marker)) {
            if (timer.elapsed() > timeoutMs)
                return false;
            seen += readAll();
            Sleep(2);
        }
        return true;
    }

    HANDLE _device = INVALID_HANDLE_VALUE;
    QString _path;
};
