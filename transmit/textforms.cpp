// transmit/textforms.cpp — the three text forms: hex pairs, plain text, and text with backslash
// escapes, each optionally echoed as a transmit line before it is written; and the byte writer every
// send ends in.
#include "app/mainwindow.h"

#include "transmit/payload.h"

int MainWindow::transmitBytearray(const QByteArray &bytes)
{
    if (!serialport.isOpen())
        return 0;
    serialport.write(bytes);
    RxTxCnt[1] += static_cast<quint64>(bytes.size());
    updateRxTxCnt();
    return bytes.size();
}

int MainWindow::transmitHex(const QString &hexstring, bool echo)
{
    if (hexstring.isEmpty())
        return 0;
    const QByteArray bytes = string_to_hex(hexstring);
    if (echo)
        appendOutput(timestamp(), hexEcho(bytes));
    return transmitBytearray(bytes);
}

int MainWindow::transmitAsc(const QString &text, bool echo)
{
    if (text.isEmpty())
        return 0;
    if (echo)
        appendOutput(timestamp(), text);
    return transmitBytearray(latin1Bytes(text));
}

void MainWindow::transmitAscS(const QString &text, bool echo)
{
    if (text.isEmpty())
        return;
    transmitAsc(convertEscapes(text), echo);
}
