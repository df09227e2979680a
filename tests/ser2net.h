// tests/ser2net.h — a real ser2net (Debian's, 4.x) serving one pseudo-terminal on 127.0.0.1, by RFC
// 2217 or as raw TCP, on a free port, with a configuration file written here. The test plays the
// device on the pseudo-terminal's master. ser2net runs in the foreground and is ended by its own
// process id.
#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

class Ser2net
{
public:
    Ser2net(const QString &device, bool rfc2217) : _device(device), _rfc2217(rfc2217), _port(freePort()) {}
    ~Ser2net() { stop(SIGTERM); }
    Ser2net(const Ser2net &) = delete;
    Ser2net &operator=(const Ser2net &) = delete;

    int port() const { return _port; }
    QString url() const
    {
        return QStringLiteral("%1://127.0.0.1:%2").arg(_rfc2217 ? "rfc2217" : "socket").arg(_port);
    }

    // Starts it and waits until it listens; false when it would not.
    bool start()
    {
        const QString config = _dir.filePath(QStringLiteral("ser2net.yaml"));
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        const QString accepter = _rfc2217 ? QStringLiteral("telnet(rfc2217),tcp") : QStringLiteral("tcp");
        file.write(
            QStringLiteral("%YAML 1.1\n---\nconnection: &c1\n  accepter: %1,127.0.0.1,%2\n"
                           "  connector: serialdev,%3,9600n81,local\n  options:\n    kickolduser: true\n")
                .arg(accepter)
                .arg(_port)
                .arg(_device)
                .toUtf8());
        file.close();
        _process.setProgram(QStringLiteral("ser2net"));
        _process.setArguments({QStringLiteral("-n"), QStringLiteral("-d"), QStringLiteral("-c"), config,
                               QStringLiteral("-P"), _dir.filePath(QStringLiteral("ser2net.pid"))});
        _process.setStandardOutputFile(QProcess::nullDevice());
        _process.setStandardErrorFile(QProcess::nullDevice());
        _process.start();
        if (!_process.waitForStarted(5000))
            return false;
        for (int i = 0; i < 500; ++i) {
            if (listening())
                return true;
            QTest::qWait(10);
        }
        return false;
    }

    // Ends it by its process id: SIGKILL for a server that dies mid-stream.
    void stop(int signal)
    {
        if (_process.state() == QProcess::NotRunning)
            return;
        ::kill(pid_t(_process.processId()), signal);
        _process.waitForFinished(5000);
    }

    static int freePort()
    {
        const int s = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(s, reinterpret_cast<sockaddr *>(&address), sizeof address);
        socklen_t size = sizeof address;
        getsockname(s, reinterpret_cast<sockaddr *>(&address), &size);
        ::close(s);
        return ntohs(address.sin_port);
    }

private:
    // A listening socket on our port, as the kernel lists it: connecting to find out would be a client.
    bool listening() const
    {
        QFile tcp(QStringLiteral("/proc/net/tcp"));
        if (!tcp.open(QIODevice::ReadOnly))
            return false;
        const QByteArray local =
            QStringLiteral("0100007F:%1").arg(_port, 4, 16, QLatin1Char('0')).toUpper().toLatin1();
        for (const QByteArray &line : tcp.readAll().split('\n')) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            if (fields.size() > 3 && fields[1] == local && fields[3] == "0A")
                return true;
        }
        return false;
    }

    QString _device;
    bool _rfc2217;
    int _port;
    QTemporaryDir _dir;
    QProcess _process;
};
