// resources/generator/readme_shot.cpp — the README's picture: the finished window receiving from a
// pseudo-terminal device, in HEX view with timestamps on, a few sends echoed, saved as a PNG.
// Run on an X display:  readme_shot <output.png>
#include "../../tests/ptypair.h"
#include "app/mainwindow.h"
#include "widgets/animationswitchbutton.h"
#include "widgets/combo.h"
#include "widgets/elidedlineedit.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QtTest>

// Drives the real main window against a pseudo-terminal: fills in its port, quick-send buttons and
// input text, then plays three rounds of sends and device replies before grabbing the picture. The
// timed waits run the event loop between steps, so the window can handle each one before the next.
// The exit code is 2 for wrong arguments, 1 when the window is not exposed or the image cannot be
// saved, else 0.
int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output.png>\n", argv[0]);
        return 2;
    }
    QTemporaryDir home;
    // Set before the application and the window exist, so that whatever they look up through HOME
    // lands in the temporary directory.
    qputenv("HOME", home.path().toLocal8Bit());
    Q_INIT_RESOURCE(resources);
    QApplication app(argc, argv);
    PtyPair device;
    MainWindow w;
    w.show();
    if (!QTest::qWaitForWindowExposed(&w))
        return 1;
    w.cmbPort->setCurrentText(device.slavePath());
    w.cmbBaudRate->setCurrentText(QStringLiteral("115200"));
    w.setTimestampEnabled(true);
    w.initQuickSendButton(0, QStringLiteral("Reset"), QStringLiteral("AS"), QStringLiteral("AT+RST\\r\\n"));
    w.initQuickSendButton(1, QStringLiteral("Read regs"), QStringLiteral("H"),
                          QStringLiteral("01 03 00 00 00 0A C5 CD"));
    w.initQuickSendButton(2, QStringLiteral("Firmware"), QStringLiteral("BF"),
                          QStringLiteral("/opt/fw/app-v2.bin"));
    w.quickSendTable->resizeColumnsToContents();
    w.txtEdtInput->setPlainText(QStringLiteral("01 03 00 00 00 0A C5 CD"));
    w.asbtnOpen->setChecked(true);
    w.onOpen(true);
    QTest::qWait(300);
    const QList<QByteArray> replies = {
        QByteArray::fromHex("0103140000000100020003000400050006000700080009A1B2"),
        QByteArray("OK\r\n"),
        QByteArray::fromHex("55AA0110FF00E3"),
        QByteArray::fromHex("0103140010002000300040005000600070008000900A3C4D"),
    };
    // The two replies of a round are three entries apart, modulo four: rounds 0, 1 and 2 write
    // entries 0 and 3, 1 and 0, 2 and 1.
    for (int round = 0; round < 3; ++round) {
        w.onQuickSend(1);
        QTest::qWait(60);
        device.write(replies[round % replies.size()]);
        QTest::qWait(120);
        w.onSend();
        QTest::qWait(60);
        device.write(replies[(round + 3) % replies.size()]);
        QTest::qWait(150);
    }
    QTest::qWait(300);
    return w.grab().save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
